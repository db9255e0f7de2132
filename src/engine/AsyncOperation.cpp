/*
 * Runs operations that finish over several frames and fires their completion listeners.
 * TrackInFlight puts an operation in a shared list, update() calls Update on the entries and then
 * drops the finished or destroyed ones, and Complete ends an operation. The list holds shared
 * pointers, so a tracked operation stays in memory until update() or clear() removes it.
 */
#include "engine/AsyncOperation.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/TypeName.h"
#include "engine/internal/Alive.h"
#include "engine/internal/Runners.h"

namespace Engine {
namespace detail {
namespace {

std::vector<std::shared_ptr<AsyncOperation>>& inFlight() {
    static std::vector<std::shared_ptr<AsyncOperation>> operations;
    return operations;
}

} // namespace

void AsyncOperationRunner::track(std::shared_ptr<AsyncOperation> operation) {
    if (!detail::alive(operation) || operation->isDone()) return;
    for (const auto& known : inFlight())
        if (known == operation) return;
    inFlight().push_back(std::move(operation));
}

void AsyncOperationRunner::update() {
    // Iterates over a copy, since an Update may track further operations and grow the list; those
    // get their first Update on the next call. An operation that throws stays listed and is tried
    // again.
    for (const auto& operation : std::vector(inFlight())) {
        if (!detail::alive(operation) || operation->isDone()) continue;
        try {
            operation->Update();
        } catch (...) {
            const AsyncOperation& failed = *operation;  // typeid of a plain reference: nothing to evaluate
            Debug::LogError("update of " + failed.name() + " (" + TypeName(typeid(failed)) + ") threw " +
                            DescribeCurrentException());
        }
    }
    std::erase_if(inFlight(), [](const auto& operation) { return !detail::alive(operation) || operation->isDone(); });
}

void AsyncOperationRunner::clear() { inFlight().clear(); }

} // namespace detail

AsyncOperation::AsyncOperation(std::string name) : Object(std::move(name)) {}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::AddCompleted(Completed listener) {
    if (!listener) return;
    if (!done_) {
        listeners_.push_back(std::move(listener));
        return;
    }
    try {
        listener(*this);
    } catch (...) {
        Debug::LogError("Completion listener of " + name() + " threw " + DescribeCurrentException());
    }
}

void AsyncOperation::setProgress(float progress) {
    // std::clamp would let NaN through, so it is dropped here.
    if (done_ || std::isnan(progress)) return;
    progress_ = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (done_) return;
    // Set before the listeners run, so a nested Complete returns at once and a listener added
    // meanwhile is called directly instead of joining a list already taken.
    done_ = true;
    progress_ = 1.0f;
    // A listener may drop the last outside reference to this operation.
    auto keepAlive = weak_from_this().lock();
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& listener : listeners) {
        try {
            listener(*this);
        } catch (...) {
            Debug::LogError("Completion listener of " + name() + " threw " + DescribeCurrentException());
        }
    }
}

void AsyncOperation::TrackInFlight() {
    detail::AsyncOperationRunner::track(std::static_pointer_cast<AsyncOperation>(shared_from_this()));
}

} // namespace Engine
