#pragma once
// The lifecycle of the bootstrap's service objects: initialised exactly
// once, destroyed exactly once, each with a hook for subclasses. Every
// LifeCycleObj carries the full log marker, so its lines are tagged with
// its class name (LogExtension).

#include "lite/core/IDestroyable.h"
#include "main/log/LogMarkers.h"

namespace Tech::Vesk::Bootstrap {

/// An object that is initialised once.
class IInitable {
public:
    virtual ~IInitable() = default;
    virtual bool IsInited() const = 0;
    virtual void Init() = 0;
};

class LifeCycleObj : public IInitable, public Sys::IDestroyable, public Logger::ILog {
public:
    ~LifeCycleObj() override = default;

    bool IsInited() const override { return isInited_; }
    bool IsDestroyed() const override { return isDestroyed_; }
    /// Once: marks the object initialised, then runs OnInit. What OnInit throws reaches the caller.
    void Init() override;
    /// Once: marks the object destroyed, then runs OnDestroy. What OnDestroy throws reaches the caller.
    void Destroy() override;

protected:
    LifeCycleObj() = default;
    virtual void OnInit() {}
    virtual void OnDestroy() {}

private:
    bool isInited_ = false;
    bool isDestroyed_ = false;
};

} // namespace Tech::Vesk::Bootstrap
