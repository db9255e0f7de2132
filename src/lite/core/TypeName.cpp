/*
 * Turns run-time type information into the names used in texts. DemangledName supplies the C++
 * spelling, and DottedName and ShortNameOf reshape such a spelling as plain text, so they also
 * work on names from elsewhere. SystemTypeName tries a fixed table first and falls back to the
 * dotted name.
 */
#include "lite/core/TypeName.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tech::Vesk {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the owner must release it with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw name from type_info is returned instead.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string QualifiedName(const std::type_info& type) { return DottedName(DemangledName(type)); }

std::string ShortName(const std::type_info& type) { return ShortNameOf(DemangledName(type)); }

std::string SystemTypeName(const std::type_info& type) {
    // Both 64-bit spellings are listed because std::int64_t may be long, which is a different type
    // from long long.
    static const std::pair<const std::type_info*, const char*> names[] = {
        {&typeid(std::int8_t), "System.SByte"},    {&typeid(std::uint8_t), "System.Byte"},
        {&typeid(std::int16_t), "System.Int16"},   {&typeid(std::uint16_t), "System.UInt16"},
        {&typeid(std::int32_t), "System.Int32"},   {&typeid(std::uint32_t), "System.UInt32"},
        {&typeid(std::int64_t), "System.Int64"},   {&typeid(std::uint64_t), "System.UInt64"},
        {&typeid(long long), "System.Int64"},      {&typeid(unsigned long long), "System.UInt64"},
        {&typeid(float), "System.Single"},         {&typeid(double), "System.Double"},
        {&typeid(bool), "System.Boolean"},         {&typeid(char16_t), "System.Char"},
        {&typeid(std::string), "System.String"},   {&typeid(std::vector<std::uint8_t>), "System.Byte[]"},
    };
    for (const auto& [known, name] : names)
        if (*known == type) return name;
    return QualifiedName(type);
}

std::string DottedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            // Skips the second colon of the pair; a single colon is copied.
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
    // Keeps separators in arguments from counting: "A::Box<B::C>" gives "Box<B::C>".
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
