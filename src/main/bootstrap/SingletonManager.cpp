/*
 * Keeps shared ownership of the recorded singletons and tears them down from the back of the list.
 * Its flag makes Singleton::Instance() return null for an absent singleton meanwhile.
 */
#include "main/bootstrap/SingletonManager.h"

#include <vector>

#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Bootstrap {

namespace {

struct SingletonManagerState {
    static constexpr FacadeInfo Facade{"SingletonManager", FacadeLayer::Main, FacadeThreads::Main};
    bool IsDestroy = false;
    std::vector<std::shared_ptr<LifeCycleObj>> singletons;
};

SingletonManagerState& state() { return FacadeContext<SingletonManagerState>::Get(); }

} // namespace

void SingletonManager::Add(const std::shared_ptr<IInitable>& obj) {
    auto lifeCycle = std::dynamic_pointer_cast<LifeCycleObj>(obj);
    if (!lifeCycle) return;
    // Initialising before recording puts dependencies first: if A's OnInit creates B, the list is
    // B, A, and teardown destroys A while B still works.
    lifeCycle->Init();
    state().singletons.push_back(std::move(lifeCycle));
}

void SingletonManager::Destroy() {
    auto& s = state();
    s.IsDestroy = true;
    // The list is walked by index: an OnDestroy may look at (but not create) singletons.
    for (std::size_t i = s.singletons.size(); i-- > 0;) {
        const auto obj = s.singletons[i];
        // A singleton destroyed on its own earlier stays in the list until the clear below, so it
        // is skipped here.
        if (!obj->IsDestroyed()) obj->Destroy();
    }
    s.singletons.clear();
    // Creation is allowed again from here on.
    s.IsDestroy = false;
}

bool SingletonManager::IsDestroy() { return state().IsDestroy; }
void SingletonManager::SetIsDestroy(bool isDestroy) { state().IsDestroy = isDestroy; }
int SingletonManager::Count() { return static_cast<int>(state().singletons.size()); }

} // namespace Tech::Vesk::Bootstrap
