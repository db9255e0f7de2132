#include "lite/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Tech::Vesk {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string QualifiedName(const std::type_info& type) { return DottedName(DemangledName(type)); }

std::string ShortName(const std::type_info& type) { return ShortNameOf(DemangledName(type)); }

std::string DottedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string ShortNameOf(std::string_view name) {
    // The last "::" outside template brackets starts the short name.
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':') start = i + 2;
    }
    return std::string(name.substr(start));
}

} // namespace Tech::Vesk
