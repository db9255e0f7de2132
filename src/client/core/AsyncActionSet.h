#pragma once
// A group of actions that start together and are polled every frame until all
// have ended; then one completion callback runs. Not reusable.

#include <memory>
#include <vector>

#include "lite/core/Delegate.h"
#include "engine/Routine.h"

namespace Tech::Vesk::Client {

/// One action of an AsyncActionSet.
class IAsyncAction {
public:
    virtual ~IAsyncAction() = default;
    virtual void Start() = 0;
    virtual bool IsEnd() = 0;
};

class AsyncActionSet final : public Engine::IRoutine, public std::enable_shared_from_this<AsyncActionSet> {
public:
    static std::shared_ptr<AsyncActionSet> Create() { return std::make_shared<AsyncActionSet>(); }

    /// Appends an action; actions added after Start are polled but never started.
    void Add(std::shared_ptr<IAsyncAction> action) { acts.push_back(std::move(action)); }
    /// Starts every action (guarded one by one), then polls the set as an
    /// engine-driven routine; a second call is refused with an error. The first
    /// poll runs inside this call, so a set that has already ended runs its
    /// callback before Start returns.
    void Start(Delegate<void()> callback);
    bool IsStart() const { return isStart_; }

    // The routine contract: polls the actions; resumed every frame.
    bool MoveNext() override;
    Engine::Wait current() const override { return {}; }
    void Reset() override {}

private:
    Delegate<void()> callback_;
    bool isStart_ = false;
    std::vector<std::shared_ptr<IAsyncAction>> acts;
};

} // namespace Tech::Vesk::Client
