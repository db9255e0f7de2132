#pragma once
// ComUtils: the component ids of a type, from the type registry's base
// chain: the type's own qualified name, then each base's while the base's
// short name ends with "Com". Lists are cached per type for the process.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lite/core/TypeRegistry.h"
#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Client::Utils {

class ComUtils {
public:
    ComUtils() = delete;

    /// The facade's process-wide state, in one object (reset between tests).
    struct State {
        static constexpr FacadeInfo Facade{"ComUtils", FacadeLayer::Client, FacadeThreads::Main};
        std::map<std::string, std::shared_ptr<const std::vector<std::string>>, std::less<>> idsCache;
    };
    static State& state();

    /// The ids of `type`; null for a null type.
    static std::shared_ptr<const std::vector<std::string>> GetComIds(const Reflection::TypeDescriptor* type);
};

} // namespace Tech::Vesk::Client::Utils
