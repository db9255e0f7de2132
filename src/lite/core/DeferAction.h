#pragma once

#include <utility>

#include "lite/core/Delegate.h"
#include "lite/core/SafeCall.h"

namespace Tech::Vesk::Sys {

/// Runs `startAction` when created and `endAction` when it ends; either may
/// be empty.
///
///   {
///       DeferAction busy(showSpinner, hideSpinner);
///       ...                                 // hideSpinner runs at scope exit
///   }
///
/// - `Dispose()` runs `endAction` on every call, and a failure reaches the caller.
/// - Leaving the scope without any `Dispose()` runs `endAction` once, guarded:
///   a failure is logged ("Execute ... error, desc=DeferAction end at scope
///   exit, error=...") and never escapes the destructor.
/// - A failure of `startAction` reaches the caller, and nothing ends.
class DeferAction {
public:
    using Action = Delegate<void()>;

    DeferAction(Action startAction, Action endAction)
        : startAction_(std::move(startAction)), endAction_(std::move(endAction)) {
        if (startAction_) startAction_();
    }

    /// The end moves with the object: only the last owner ends it.
    DeferAction(DeferAction&& other) noexcept
        : startAction_(std::move(other.startAction_)), endAction_(std::move(other.endAction_)),
          disposed_(std::exchange(other.disposed_, true)) {}
    DeferAction(const DeferAction&) = delete;
    DeferAction& operator=(const DeferAction&) = delete;
    DeferAction& operator=(DeferAction&&) = delete;

    ~DeferAction() {
        if (!disposed_) SafeCall::ExectueAction(endAction_, "DeferAction end at scope exit");
    }

    /// Runs `endAction`, on every call.
    void Dispose() {
        disposed_ = true;
        if (endAction_) endAction_();
    }

    /// Runs `startAction`, then `body`, then `endAction`. When `body` fails,
    /// the end runs (guarded, as at scope exit) and the failure is passed on.
    template <class Body>
    static void Run(Action startAction, Action endAction, Body&& body) {
        DeferAction scope(std::move(startAction), std::move(endAction));
        std::forward<Body>(body)();
        scope.Dispose();
    }

private:
    Action startAction_;
    Action endAction_;
    bool disposed_ = false;  // set by Dispose(), or when moved from
};

} // namespace Tech::Vesk::Sys
