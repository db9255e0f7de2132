/*
 * Turns payload values into text and type names by visiting the stored alternative, and gives
 * object references their last route to another type, through the type registry.
 */
#include "lite/msg/MsgValue.h"


#include "lite/core/TypeName.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Msg {

namespace {

// The using declaration merges the lambdas' call operators into one overload set; inherited
// separately, their names would be ambiguous.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

// An empty object has a null text_ too, so obj_ is tested before the call.
std::string MsgObject::ToString() const { return obj_ ? text_(obj_.get()) : std::string(); }

// As() comes here last, after the type comparisons and the throw have failed; null makes it return
// null.
void* MsgObject::castByRegistry(const std::type_info& target) const {
    using Reflection::TypeRegistry;
    const Reflection::TypeDescriptor* actual = TypeRegistry::Find(*dynamicType_);
    const Reflection::TypeDescriptor* wanted = TypeRegistry::Find(target);
    if (!actual || !wanted) return nullptr;
    // The cast starts at mostDerived_, the address that fits dynamicType_; obj_ may point to a
    // base part at another address.
    return actual->CastTo(const_cast<void*>(mostDerived_), *wanted);
}

// Int32 here is System.Int32 in PayloadTypeName.
std::string MsgValue::TypeName() const {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "null"; },
                          [](std::int32_t) -> std::string { return "Int32"; },
                          [](std::int64_t) -> std::string { return "Int64"; },
                          [](float) -> std::string { return "Single"; },
                          [](double) -> std::string { return "Double"; },
                          [](bool) -> std::string { return "Boolean"; },
                          [](const std::string&) -> std::string { return "String"; },
                          [](const MsgInline& v) -> std::string { return ShortName(v.Type()); },
                          [](const MsgObject& o) -> std::string { return ShortName(o.Type()); },
                      },
                      value_);
}

std::string MsgValue::ToString() const {
    // The exact overloads win over the generic lambda, which is left with the numbers and bool:
    // true goes to ToText, "abc" returns unchanged.
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return {}; },
                          [](const std::string& s) -> std::string { return s; },
                          [](const MsgInline& v) -> std::string { return v.ToString(); },
                          [](const MsgObject& o) -> std::string { return o.ToString(); },
                          [](const auto& plain) -> std::string { return ToText(plain); },
                      },
                      value_);
}

std::string PayloadTypeName(const std::type_info& type) {
    if (type == typeid(std::int32_t)) return "System.Int32";
    if (type == typeid(std::int64_t)) return "System.Int64";
    if (type == typeid(float)) return "System.Single";
    if (type == typeid(double)) return "System.Double";
    if (type == typeid(bool)) return "System.Boolean";
    if (type == typeid(std::string)) return "System.String";
    // Inline and object types end here.
    return QualifiedName(type);
}

} // namespace Tech::Vesk::Msg
