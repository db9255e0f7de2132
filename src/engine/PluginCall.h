#pragma once
// One call made into a stand-in of a service plugin, as the stand-ins
// record them: the method's name and its arguments as texts.

#include <ostream>
#include <string>
#include <vector>

namespace Engine {

struct PluginCall {
    std::string method;              ///< e.g. "SetAlias"
    std::vector<std::string> args;   ///< e.g. {"0", "player-7"}; numbers in decimal, bools "true"/"false"

    friend bool operator==(const PluginCall&, const PluginCall&) = default;
    /// "SetAlias(0, player-7)".
    std::string ToString() const;
};

inline std::ostream& operator<<(std::ostream& os, const PluginCall& call) { return os << call.ToString(); }

} // namespace Engine
