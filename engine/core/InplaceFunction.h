// A callable with fixed inline storage: never allocates, so tween and pool callbacks can be made
// during play without touching the heap. Captures larger than the buffer fail to compile.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Builds a callable in a buffer inside the object and reaches it through a table of function
// pointers made for its type. The table pointer doubles as the empty flag: while it is null the
// buffer holds nothing, and copying, moving and clearing test it first. Assignment destroys the
// old callable before taking the new one. Calling needs a non-empty object, since the call
// operator makes no check.
template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // Excludes the class itself; otherwise copying a non-const InplaceFunction would choose this
    // template over the copy constructor and try to wrap the wrapper.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InplaceFunction>>>
    InplaceFunction(F&& f) {
        static_assert(sizeof(D) <= Capacity, "callable too large for InplaceFunction");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned");
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        ops_ = &OpsFor<D>::table;
    }

    InplaceFunction(const InplaceFunction& other) {
        if (other.ops_) {
            other.ops_->copy(storage_, other.storage_);
            ops_ = other.ops_;
        }
    }
    // Leaves the source empty rather than holding a moved-from callable.
    InplaceFunction(InplaceFunction&& other) noexcept {
        if (other.ops_) {
            other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            other.Reset();
        }
    }
    InplaceFunction& operator=(const InplaceFunction& other) {
        // Without this test, self-assignment would destroy the callable and then copy from the
        // dead storage.
        if (this != &other) {
            Reset();
            if (other.ops_) {
                other.ops_->copy(storage_, other.storage_);
                ops_ = other.ops_;
            }
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) {
                other.ops_->move(storage_, other.storage_);
                ops_ = other.ops_;
                other.Reset();
            }
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }

    // The cast lets a const wrapper run a callable that changes its own captures, such as a
    // mutable lambda.
    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    void Reset() {
        if (ops_) {
            ops_->destroy(storage_);
            ops_ = nullptr;
        }
    }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*copy)(void*, const void*);
        void (*move)(void*, void*);
        void (*destroy)(void*);
    };
    template <class D>
    struct OpsFor {
        static R Call(void* p, Args&&... args) {
            return (*static_cast<D*>(p))(std::forward<Args>(args)...);
        }
        static void Copy(void* dst, const void* src) { ::new (dst) D(*static_cast<const D*>(src)); }
        static void Move(void* dst, void* src) { ::new (dst) D(std::move(*static_cast<D*>(src))); }
        static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
        // One constant table per stored type, so an object carries a single pointer besides its
        // buffer.
        static constexpr Ops table{&Call, &Copy, &Move, &Destroy};
    };

    // Aligned to the limit that the constructor's assertion allows, so a type that passes it can
    // be built here.
    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
