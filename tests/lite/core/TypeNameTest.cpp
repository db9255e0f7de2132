/*
 * Checks the names given to C++ types at run time and the text that ToText makes of values. Names
 * are dotted, built-in types get System names, and ToText falls back to the qualified name for a
 * type that has no text form of its own, which ties the two together.
 */
#include "lite/core/TypeName.h"
#include "lite/core/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tech::Vesk::Sample {
struct Widget {};
// Has a ToString, which ToText must prefer over the type name that Widget falls back to.
struct Named {
    std::string ToString() const { return "named"; }
};
template <class T> struct Box {};
} // namespace Tech::Vesk::Sample

namespace Tech::Vesk {
namespace {

TEST(TypeName, QualifiedAndShortForms) {
    EXPECT_EQ(QualifiedName(typeid(Sample::Widget)), "Tech.Vesk.Sample.Widget");
    EXPECT_EQ(ShortName(typeid(Sample::Widget)), "Widget");
    // Only the namespace before the template's own name is dropped. Cutting at the last "::" would
    // land inside the argument and leave "Widget>".
    EXPECT_EQ(ShortName(typeid(Sample::Box<Sample::Widget>)), "Box<Tech::Vesk::Sample::Widget>");
    EXPECT_EQ(ShortName(typeid(int)), "int");
}

TEST(TypeName, SystemNamesOfTheBuiltInTypes) {
    // On common 64-bit Linux std::int64_t is long, a different type from long long, so both need
    // an entry to give System.Int64.
    const std::pair<std::string, std::string> cases[] = {
        {SystemTypeName(typeid(std::int32_t)), "System.Int32"},
        {SystemTypeName(typeid(std::int64_t)), "System.Int64"},
        {SystemTypeName(typeid(long long)), "System.Int64"},
        {SystemTypeName(typeid(std::uint8_t)), "System.Byte"},
        {SystemTypeName(typeid(char16_t)), "System.Char"},
        {SystemTypeName(typeid(float)), "System.Single"},
        {SystemTypeName(typeid(double)), "System.Double"},
        {SystemTypeName(typeid(bool)), "System.Boolean"},
        {SystemTypeName(typeid(std::string)), "System.String"},
        {SystemTypeName(typeid(std::vector<std::uint8_t>)), "System.Byte[]"},
        {SystemTypeName(typeid(Sample::Widget)), "Tech.Vesk.Sample.Widget"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Text, TextForms) {
    struct Case {
        std::string got;
        std::string want;
    };
    // A null char pointer and an empty shared_ptr both give empty text and are not dereferenced.
    const char* none = nullptr;
    std::shared_ptr<Sample::Named> nullNamed;
    const Case cases[] = {
        {ToText(std::string("abc")), "abc"},
        {ToText("lit"), "lit"},
        {ToText(none), ""},
        {ToText(true), "True"},
        {ToText(false), "False"},
        {ToText(42), "42"},
        {ToText(-1.5), "-1.5"},
        {ToText(Sample::Named{}), "named"},
        {ToText(std::make_shared<Sample::Named>()), "named"},
        {ToText(nullNamed), ""},
        {ToText(Sample::Widget{}), "Tech.Vesk.Sample.Widget"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

} // namespace
} // namespace Tech::Vesk
