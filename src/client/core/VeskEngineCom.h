#pragma once

#include <memory>

#include "lite/core/Delegate.h"
#include "engine/Component.h"

namespace Tech::Vesk::Client {

/// The engine driver component on "[VeskEngine]": forwards the engine's hooks
/// to VeskEngine and hosts the framework's engine-driven routines.
class VeskEngineCom : public Engine::Component {
public:
    /// The first driver component that started, or null.
    static std::shared_ptr<VeskEngineCom> Instance() { return instance_.lock(); }
    /// Runs `callback` once after `time` seconds of scaled game time, hosted on
    /// this component (no start-up check).
    void DelayInvoke(float time, Delegate<void()> callback);

protected:
    void Awake() override { startupEngine(); }
    void OnEnable() override { startupEngine(); }
    void Start() override { startupEngine(); }
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void startupEngine();
    void initEngine();
    static void InitLog();

    static inline std::weak_ptr<VeskEngineCom> instance_;
};

} // namespace Tech::Vesk::Client
