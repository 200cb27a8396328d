// Timed sequences as C++20 coroutines. A sequence is a function returning Routine that waits
// with co_await: WaitForSeconds{s}, NextFrame{} or EndOfFrame{}. A component starts it and owns
// it; stopping the component's sequences, or destroying the component, ends it at its current
// wait. Coroutine frames come from a recycling arena, so sequences started during play do not
// allocate once the arena is warm.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Coroutine.h"

namespace engine {

class Component;

// Resumes after at least this many seconds of frame time.
struct WaitForSeconds {
    float seconds;
};
// Resumes in the next frame's update.
struct NextFrame {};
// Resumes at the end of the current frame, after rendering.
struct EndOfFrame {};

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w) {
            wait = WaitKind::Seconds;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(EndOfFrame) {
            wait = WaitKind::EndOfFrame;
            return {};
        }

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Names one started sequence; 0 is no sequence.
struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The scheduler of all running sequences. The world steps it; components reach it through
// StartCoroutine and StopCoroutine.
class RoutineScheduler {
public:
    static RoutineHandle Start(Component* owner, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopAll(const Component* owner);
    static bool IsRunning(RoutineHandle handle);
    static int RunningCount();

    // Resumes sequences waiting for seconds or the next frame. time is the frame's time since
    // start.
    static void StepFrame(double time, std::uint64_t frame);
    // Resumes sequences waiting for the end of the frame.
    static void StepEndOfFrame(std::uint64_t frame);
    // Ends every sequence (world shutdown or reset).
    static void Clear();
    // Blocks allocated for coroutine frames and not returned to the system.
    static std::size_t ArenaBlocks();
};

}  // namespace engine
