#pragma once
// Commands that act on a target object, and the proxy that builds one from
// two plain functions.

#include <memory>
#include <string>

#include "lite/core/Delegate.h"
#include "lite/core/TypeName.h"

namespace Tech::Vesk::Client {

/// A command for one target object; it may span several frames.
class IGameCmd {
public:
    virtual ~IGameCmd() = default;
    /// The object the command acts on; its identity keys the command's channel.
    virtual std::shared_ptr<void> Target() const = 0;
    virtual void Execute() = 0;
    /// True once the command has finished.
    virtual bool IsEnd() = 0;
    /// Text form used in the bus's error texts.
    virtual std::string ToString() const { return QualifiedTypeNameOf(*this); }
};

/// A command made of an action and an end test. Without an end test it
/// finishes as soon as its action has run.
class GameCmdProxy : public IGameCmd {
public:
    GameCmdProxy(std::shared_ptr<void> target, Delegate<void()> execFun, Delegate<bool()> endFun = {})
        : target_(std::move(target)), executeFun(std::move(execFun)), isEndFun(std::move(endFun)) {}

    std::shared_ptr<void> Target() const override { return target_; }
    void SetTarget(std::shared_ptr<void> target) { target_ = std::move(target); }
    void Execute() override {
        if (executeFun) executeFun();
    }
    bool IsEnd() override { return isEndFun ? isEndFun() : true; }

private:
    std::shared_ptr<void> target_;

public:
    Delegate<void()> executeFun;  ///< may be empty
    Delegate<bool()> isEndFun;    ///< may be empty
};

} // namespace Tech::Vesk::Client
