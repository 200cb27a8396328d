#include "services/ServiceCallbacks.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace {
struct Posted {
    std::uint64_t requestFrame;
    std::function<void()> fn;
};
struct Queue {
    std::mutex lock;
    std::vector<Posted> items;
};
Queue& Q() {
    static Queue q;
    return q;
}
}  // namespace

std::uint64_t ServiceCallbacks::RequestFrame() { return engine::Time::frameCount; }

void ServiceCallbacks::Post(std::uint64_t requestFrame, std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> guard(Q().lock);
    Q().items.push_back({requestFrame, std::move(fn)});
}

void ServiceCallbacks::Complete(const std::function<void(bool)>& done, bool success) {
    if (!done) return;
    Post(RequestFrame(), [done, success] { done(success); });
}

namespace {
int DeliverWhere(const std::function<bool(std::uint64_t)>& due) {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        if (Q().items.empty()) return 0;
        std::vector<Posted> waiting;
        for (Posted& p : Q().items) {
            if (due(p.requestFrame)) {
                ready.push_back(std::move(p.fn));
            } else {
                waiting.push_back(std::move(p));
            }
        }
        Q().items = std::move(waiting);
    }
    // Outside the lock: a callback may post again.
    for (auto& fn : ready) fn();
    return static_cast<int>(ready.size());
}
}  // namespace

int ServiceCallbacks::Deliver(std::uint64_t frame) {
    {
        // The common case, every frame: nothing waits.
        std::lock_guard<std::mutex> guard(Q().lock);
        if (Q().items.empty()) return 0;
    }
    return DeliverWhere([frame](std::uint64_t requested) { return requested != frame; });
}

int ServiceCallbacks::DeliverAll() {
    return DeliverWhere([](std::uint64_t) { return true; });
}

int ServiceCallbacks::pending() {
    std::lock_guard<std::mutex> guard(Q().lock);
    return static_cast<int>(Q().items.size());
}

void ServiceCallbacks::Clear() {
    std::vector<Posted> dropped;
    std::lock_guard<std::mutex> guard(Q().lock);
    dropped.swap(Q().items);
}
