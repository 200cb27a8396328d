// Completion callbacks of the platform services, handed back to the main thread. A callback is
// posted (from any thread) with the frame in which its request was made, and runs on the main
// thread when Deliver is called in another frame, so that it never runs inside the call that asked
// for it. (Another, not a later one: a new run in the same process counts its frames from zero
// again.) LeaderBoardHandler delivers once per frame.
#pragma once

#include <cstdint>
#include <functional>

class ServiceCallbacks {
public:
    // The frame a request made now belongs to (main thread only).
    static std::uint64_t RequestFrame();
    // Queues fn; any thread.
    static void Post(std::uint64_t requestFrame, std::function<void()> fn);
    // Queues done(success) for a request made now (main thread only).
    static void Complete(const std::function<void(bool)>& done, bool success);
    // Runs, in posting order, every callback whose request came in a frame other than this one;
    // callbacks posted meanwhile wait. Main thread only. Returns how many ran.
    static int Deliver(std::uint64_t frame);
    // Runs every callback queued, whatever its frame (the end of a run, once the services have
    // finished their work).
    static int DeliverAll();
    static int pending();
    // Drops everything queued (shutdown, tests).
    static void Clear();
};
