/*
 * Drives coroutines from one static list kept in start order. A new routine runs at once up to its
 * first yield; after that, advance looks at what each one waits for and steps those that are due.
 * A step runs foreign code that may start or stop routines, so the loops walk a copy of the list.
 */
#include "engine/Routine.h"

#include <stdexcept>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeName.h"
#include "engine/internal/Alive.h"
#include "engine/internal/Runners.h"
#include "engine/internal/World.h"

namespace Engine {

IRoutine::~IRoutine() = default;

void Coroutine::Reset() { throw std::logic_error("a coroutine cannot be reset"); }

namespace detail {
namespace {

// Running routines in the order they were started.
std::vector<std::shared_ptr<RoutineHandle>>& running() {
    static std::vector<std::shared_ptr<RoutineHandle>> handles;
    return handles;
}

// Called while an exception is being reported, so a ToString that throws must not escape; the name
// and type are used instead.
std::string hostText(const std::shared_ptr<Component>& host) {
    if (!host) return "a destroyed component";
    try {
        return host->ToString();
    } catch (...) {
        const Component& failed = *host;  // typeid of a plain reference: nothing to evaluate
        return failed.name() + " (" + TypeName(typeid(failed)) + ")";
    }
}

bool canHost(const std::shared_ptr<Component>& host) {
    if (!detail::alive(host)) return false;
    auto object = host->gameObject();
    return object && object->activeInHierarchy();
}

} // namespace

std::shared_ptr<RoutineHandle> RoutineRunner::start(Component& host, std::shared_ptr<IRoutine> routine) {
    auto handle = std::make_shared<RoutineHandle>();
    handle->routine_ = std::move(routine);
    handle->host_ = std::static_pointer_cast<Component>(host.shared_from_this());
    handle->hostIdentity_ = &host;
    // Listed before the first step, so that code run by that step can already find and stop it.
    running().push_back(handle);
    step(*handle);
    return handle;
}

void RoutineRunner::step(RoutineHandle& h) {
    // A local owner: the step may stop its own routine.
    std::shared_ptr<IRoutine> routine = h.routine_;
    if (!routine) return;
    h.stepping_ = true;
    bool more = false;
    Wait wait;
    try {
        more = routine->MoveNext();
        if (more) wait = routine->current();
    } catch (...) {
        Debug::LogError("Routine on " + hostText(h.host_.lock()) + " threw " + DescribeCurrentException());
        more = false;
    }
    h.stepping_ = false;
    // A routine that stopped itself during MoveNext cleared running_ but kept its routine_,
    // because stepping_ was set. This second stop releases it.
    if (!h.running_ || !more) {
        stop(h);
        return;
    }
    h.wait_ = std::move(wait);
    // Makes advance skip the routine for the rest of this frame.
    h.yieldFrame_ = Time::frameCount();
    h.waited_ = 0.0;
}

void RoutineRunner::stop(RoutineHandle& h) {
    h.running_ = false;
    h.wait_ = Wait{};
    if (!h.stepping_) h.routine_.reset();
    eraseItem(running(), &h);
}

void RoutineRunner::stopAll(const Component& host) {
    for (const auto& h : std::vector(running()))
        if (h->hostIdentity_ == &host) stop(*h);
}

void RoutineRunner::advance() {
    const unsigned frame = Time::frameCount();
    const float delta = Time::deltaTime();
    for (const auto& h : std::vector(running())) {
        // The copy may still hold routines that an earlier step in this loop stopped.
        if (!h->running_) continue;
        if (!canHost(h->host_.lock())) {
            // An inactive host ends the routine for good; it does not resume on reactivation.
            stop(*h);
            continue;
        }
        if (h->yieldFrame_ == frame) continue;  // yielded during this frame
        bool ready = true;
        switch (h->wait_.kind()) {
        case Wait::Kind::NextFrame:
            break;
        case Wait::Kind::Seconds:
            // The yielding frame adds nothing. A wait of 1 second at 0.25 per frame ends on the
            // fourth later frame.
            h->waited_ += delta;
            ready = h->waited_ >= h->wait_.seconds();
            break;
        case Wait::Kind::Operation: {
            const auto& operation = h->wait_.operation();
            // A missing or destroyed operation counts as finished, so nothing waits on it forever.
            ready = !detail::alive(operation) || operation->isDone();
            break;
        }
        }
        if (ready) step(*h);
    }
}

void RoutineRunner::clear() {
    for (const auto& h : std::vector(running())) stop(*h);
    running().clear();
}

} // namespace detail
} // namespace Engine
