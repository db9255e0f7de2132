/*
 * Names an object by its dynamic type, so an Asset pointer to a derived class yields the derived
 * name.
 */
#include "engine/Asset.h"

namespace Engine {

std::string AssetClassName(const Object* object) {
    if (!object) return {};
    std::string name = TypeName(typeid(*object));
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace Engine
