// Completion callbacks of the platform services, handed back to the main thread. A callback is
// posted (from any thread) with the frame in which its request was made, and runs on the main
// thread when Deliver is called in another frame, so that it never runs inside the call that asked
// for it. (Another, not a later one: a new run in the same process counts its frames from zero
// again.) LeaderBoardHandler delivers once per frame. Callbacks delivered together run in the
// order their requests were made, whichever thread answered first.
//
// A service whose answer comes from another thread takes a ticket when the request is made
// (Expect) and answers through it (Answer). Windowed runs never wait for an answer: it runs at
// the first delivery after it has arrived. With AwaitAnswers on (headless runs), Deliver first
// waits until every ticket of another frame has been answered, so a run steps the same way
// whatever the speed of the machine and its disk.
#pragma once

#include <cstdint>
#include <functional>

class ServiceCallbacks {
public:
    struct Ticket {
        std::uint64_t frame = 0;
        std::uint64_t order = 0;
    };

    // The frame a request made now belongs to (main thread only).
    static std::uint64_t RequestFrame();
    // Queues fn; any thread. A request's answer uses Answer instead.
    static void Post(std::uint64_t requestFrame, std::function<void()> fn);
    // Queues done(success) for a request made now (main thread only).
    static void Complete(const std::function<void(bool)>& done, bool success);
    // A request made now whose answer comes later through Answer (main thread only).
    static Ticket Expect();
    // The answer to ticket's request, from any thread; fn may be empty (nothing to run), and
    // answers the ticket all the same.
    static void Answer(const Ticket& ticket, std::function<void()> fn);
    // Whether Deliver waits for the answers of earlier frames' tickets (off until switched on).
    static void AwaitAnswers(bool on);
    static bool AwaitingAnswers();
    // Runs, in request order, every callback whose request came in a frame other than this one;
    // callbacks posted meanwhile wait. Main thread only. Returns how many ran.
    static int Deliver(std::uint64_t frame);
    // Runs every callback queued, whatever its frame (the end of a run, once the services have
    // finished their work).
    static int DeliverAll();
    static int pending();
    // Drops everything queued and every ticket still open, and stops awaiting answers (shutdown,
    // tests).
    static void Clear();
};
