#pragma once

#include <string>

#include "lite/core/TypeName.h"

namespace Tech::Vesk::Client {

/// Periodic work on the main thread, registered with FrameBus.
class IOnFrame {
public:
    virtual ~IOnFrame() = default;

    /// Seconds to wait before the next call: 0 for every frame, a positive
    /// span of game time, or a negative value to be removed.
    virtual float OnFrame() = 0;

    /// Text form used in the scheduler's error texts and details.
    virtual std::string ToString() const { return QualifiedTypeNameOf(*this); }
};

} // namespace Tech::Vesk::Client
