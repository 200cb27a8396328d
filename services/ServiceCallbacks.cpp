#include "services/ServiceCallbacks.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace {
struct Posted {
    std::uint64_t requestFrame;
    std::uint64_t order;
    std::function<void()> fn;
};
struct Queue {
    std::mutex lock;
    std::condition_variable answered;
    std::vector<Posted> items;
    // Tickets not yet answered: order -> request frame.
    std::map<std::uint64_t, std::uint64_t> open;
    std::uint64_t nextOrder = 0;
    bool await = false;
};
Queue& Q() {
    static Queue q;
    return q;
}

// Whether a ticket of a frame other than this one is still unanswered (lock held).
bool OpenElsewhere(std::uint64_t frame) {
    for (const auto& [order, requested] : Q().open)
        if (requested != frame) return true;
    return false;
}
}  // namespace

std::uint64_t ServiceCallbacks::RequestFrame() {
    return engine::Time::frameCount;
}

void ServiceCallbacks::Post(std::uint64_t requestFrame, std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> guard(Q().lock);
    Q().items.push_back({requestFrame, Q().nextOrder++, std::move(fn)});
}

void ServiceCallbacks::Complete(const std::function<void(bool)>& done, bool success) {
    if (!done) return;
    Post(RequestFrame(), [done, success] { done(success); });
}

ServiceCallbacks::Ticket ServiceCallbacks::Expect() {
    std::lock_guard<std::mutex> guard(Q().lock);
    const Ticket ticket{RequestFrame(), Q().nextOrder++};
    Q().open.emplace(ticket.order, ticket.frame);
    return ticket;
}

void ServiceCallbacks::Answer(const Ticket& ticket, std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        // A ticket dropped by Clear is answered to nobody.
        if (Q().open.erase(ticket.order) == 0) return;
        if (fn) Q().items.push_back({ticket.frame, ticket.order, std::move(fn)});
    }
    Q().answered.notify_all();
}

void ServiceCallbacks::AwaitAnswers(bool on) {
    std::lock_guard<std::mutex> guard(Q().lock);
    Q().await = on;
}

bool ServiceCallbacks::AwaitingAnswers() {
    std::lock_guard<std::mutex> guard(Q().lock);
    return Q().await;
}

namespace {
int DeliverWhere(std::uint64_t frame, bool all) {
    std::vector<Posted> ready;
    {
        std::unique_lock<std::mutex> guard(Q().lock);
        if (Q().await) {
            // Every answer the worker owes is bounded by its database's busy timeout.
            Q().answered.wait(guard,
                              [&] { return all ? Q().open.empty() : !OpenElsewhere(frame); });
        }
        if (Q().items.empty()) return 0;
        std::vector<Posted> waiting;
        for (Posted& p : Q().items) {
            if (all || p.requestFrame != frame) {
                ready.push_back(std::move(p));
            } else {
                waiting.push_back(std::move(p));
            }
        }
        Q().items = std::move(waiting);
    }
    // Request order, not arrival order: a worker's answer and an immediate one of the same
    // frame run the same way round in every run.
    std::stable_sort(ready.begin(), ready.end(),
                     [](const Posted& a, const Posted& b) { return a.order < b.order; });
    // Outside the lock: a callback may post again.
    for (Posted& p : ready) p.fn();
    return static_cast<int>(ready.size());
}
}  // namespace

int ServiceCallbacks::Deliver(std::uint64_t frame) {
    {
        // The common case, every frame: nothing waits.
        std::lock_guard<std::mutex> guard(Q().lock);
        if (Q().items.empty() && Q().open.empty()) return 0;
    }
    return DeliverWhere(frame, false);
}

int ServiceCallbacks::DeliverAll() {
    return DeliverWhere(0, true);
}

int ServiceCallbacks::pending() {
    std::lock_guard<std::mutex> guard(Q().lock);
    return static_cast<int>(Q().items.size());
}

void ServiceCallbacks::Clear() {
    std::vector<Posted> dropped;
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        dropped.swap(Q().items);
        Q().open.clear();
        Q().await = false;
    }
    Q().answered.notify_all();
}
