#pragma once

#include <memory>

#include "lite/core/Delegate.h"
#include "engine/Component.h"

namespace Tech::Vesk::Client {

/// The engine driver component on "[VeskEngine]": forwards the engine's hooks
/// to VeskEngine and hosts the framework's engine-driven routines. A second
/// driver component is refused (disabled) and forwards nothing: only the live
/// driver's destruction ends the game.
class VeskEngineCom : public Engine::Component {
public:
    /// The first driver component that started, or null (kept in
    /// VeskEngine's context).
    static std::shared_ptr<VeskEngineCom> Instance();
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
    bool isDriver() const;
};

} // namespace Tech::Vesk::Client
