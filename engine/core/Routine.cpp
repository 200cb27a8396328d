#include "engine/core/Routine.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Coroutine frames are recycled by size class so that sequences started during play reuse
// the memory of finished ones.
class FrameArena {
public:
    // Sequences come and go in bursts (a removal batch starts one effect per line); keep a stock
    // of small frames from the start so a burst bigger than any before does not allocate.
    FrameArena() {
        for (int cls = 0; cls < kPrewarmClasses; ++cls) {
            auto& list = free_[static_cast<std::size_t>(cls)];
            list.reserve(kPrewarmBlocks * 2);
            for (int i = 0; i < kPrewarmBlocks; ++i) list.push_back(::operator new(kBase << cls));
            blocks_ += kPrewarmBlocks;
        }
    }
    void* Allocate(std::size_t size) {
        const int cls = ClassOf(size);
        if (cls < 0) return ::operator new(size);
        auto& list = free_[static_cast<std::size_t>(cls)];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        ++blocks_;
        list.reserve(list.size() + 64);
        return ::operator new(kBase << cls);
    }
    void Release(void* p, std::size_t size) {
        const int cls = ClassOf(size);
        if (cls < 0) {
            ::operator delete(p);
            return;
        }
        free_[static_cast<std::size_t>(cls)].push_back(p);
    }
    std::size_t blocks() const { return blocks_; }

private:
    static constexpr std::size_t kBase = 64;
    static constexpr int kClasses = 8;         // 64 bytes .. 8 KiB
    static constexpr int kPrewarmClasses = 5;  // up to 1 KiB
    static constexpr int kPrewarmBlocks = 256;
    static int ClassOf(std::size_t size) {
        std::size_t cap = kBase;
        for (int c = 0; c < kClasses; ++c, cap <<= 1)
            if (size <= cap) return c;
        return -1;
    }
    std::array<std::vector<void*>, kClasses> free_;
    std::size_t blocks_ = 0;
};

FrameArena& Arena() {
    static FrameArena* arena = new FrameArena();  // outlives static destructors of frames
    return *arena;
}

using Handle = std::coroutine_handle<Routine::promise_type>;

struct Entry {
    Handle handle;
    const Component* owner;
    std::uint32_t id;
    bool dead;
    double resumeAt;
    std::uint64_t waitFrame;
};

struct Scheduler {
    Scheduler() { entries.reserve(1024); }
    std::vector<Entry> entries;
    std::uint32_t nextId = 1;
    int depth = 0;  // resumes in progress; destruction of frames waits until none
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

// Runs the coroutine to its next wait and records when it wants to resume.
void Resume(std::size_t index) {
    Scheduler& s = S();
    Handle h = s.entries[index].handle;
    ++s.depth;
    h.resume();
    --s.depth;
    // The vector may have grown while the body ran.
    Entry& e = s.entries[index];
    if (h.done()) {
        e.dead = true;
        return;
    }
    auto& p = h.promise();
    e.waitFrame = Time::frameCount;
    // A wait counts from the current frame's time, also when it starts inside an Update (before
    // the scheduler's own step of the frame has run).
    if (p.wait == WaitKind::Seconds) e.resumeAt = Time::time + static_cast<double>(p.seconds);
}

void Compact() {
    Scheduler& s = S();
    if (s.depth > 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].dead) {
            s.entries[i].handle.destroy();
        } else {
            s.entries[out++] = s.entries[i];
        }
    }
    s.entries.resize(out);
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    QLOG_ERROR("a timed sequence threw an exception; ending the program");
    std::terminate();
}

void* Routine::promise_type::operator new(std::size_t size) {
    return Arena().Allocate(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    Arena().Release(p, size);
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Scheduler& s = S();
    Handle h = routine.Release();
    if (!h) return {};
    const std::uint32_t id = s.nextId++;
    if (s.nextId == 0) s.nextId = 1;
    s.entries.push_back(Entry{h, owner, id, false, 0.0, Time::frameCount});
    Resume(s.entries.size() - 1);
    return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : S().entries)
        if (e.id == handle.id) e.dead = true;
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : S().entries)
        if (e.owner == owner) e.dead = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) {
    for (const auto& e : S().entries)
        if (e.id == handle.id && !e.dead) return true;
    return false;
}

int RoutineScheduler::RunningCount() {
    int n = 0;
    for (const auto& e : S().entries) n += e.dead ? 0 : 1;
    return n;
}

void RoutineScheduler::StepFrame(double time, std::uint64_t frame) {
    Scheduler& s = S();
    // Sequences started during this walk wait until a later frame.
    const std::size_t n = s.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = s.entries[i];
        if (e.dead || e.waitFrame >= frame) continue;
        const WaitKind kind = e.handle.promise().wait;
        // A small tolerance so that 30 frames of 1/60 s meet a half-second wait on time.
        if (kind == WaitKind::NextFrame || kind == WaitKind::None ||
            (kind == WaitKind::Seconds && time + 1e-6 >= e.resumeAt)) {
            Resume(i);
        }
    }
    Compact();
}

void RoutineScheduler::StepEndOfFrame(std::uint64_t /*frame*/) {
    Scheduler& s = S();
    const std::size_t n = s.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = s.entries[i];
        if (e.dead) continue;
        if (e.handle.promise().wait == WaitKind::EndOfFrame) Resume(i);
    }
    // End-of-frame resumes belong to this frame; a wait recorded now starts from it.
    Compact();
}

void RoutineScheduler::Clear() {
    for (auto& e : S().entries) e.dead = true;
    Compact();
}

std::size_t RoutineScheduler::ArenaBlocks() {
    return Arena().blocks();
}

}  // namespace engine
