#pragma once

#include <string>

#include "lite/core/Delegate.h"
#include "client/core/IOnFrame.h"

namespace Tech::Vesk::Client {

/// Adapts a plain function to IOnFrame.
class OnFrameProxy final : public IOnFrame {
public:
    OnFrameProxy() = default;
    OnFrameProxy(Delegate<float()> fun, std::string desc) : Fun(std::move(fun)), Desc(std::move(desc)) {}

    /// Fun(), or -1 (remove me) when there is no function.
    float OnFrame() override { return Fun ? Fun() : -1.0f; }
    /// "OnFrameProxy(<Desc>)".
    std::string ToString() const override { return "OnFrameProxy(" + Desc + ")"; }

    Delegate<float()> Fun;  ///< may be empty
    std::string Desc;       ///< empty when none
};

} // namespace Tech::Vesk::Client
