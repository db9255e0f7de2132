#pragma once

#include <array>
#include <cstdint>

#include "client/core/Vectors.h"
#include "engine/Component.h"

namespace Tech::Vesk::Client {

/// One touch slot.
struct TouchSolt {
    bool active = false;
    int32_t id = 0;
    Vector2 pos;
};

/// Holds a fixed array of touch slots; nothing in the framework reads them.
class TouchEventCom : public Engine::Component {
public:
    static constexpr int SoltSize = 4;
    std::array<TouchSolt, SoltSize> solts{};

protected:
    void Update() override {}
};

/// The game module's identification text.
struct VeskProject {
    static constexpr const char* Message = "VeskGame";
};

} // namespace Tech::Vesk::Client
