#pragma once
// Run-time type names in the forms that log texts use: the qualified name
// with dots ("Tech.Vesk.Client.Entity.GameEntity") and the short name
// ("GameEntity").

#include <string>
#include <string_view>
#include <typeinfo>

namespace Tech::Vesk {

/// The compiler's demangled name, e.g. "Tech::Vesk::Sys::ScalableList<int>".
std::string DemangledName(const std::type_info& type);

/// The qualified name with "." between namespaces, e.g. "Tech.Vesk.Logger.Log".
std::string QualifiedName(const std::type_info& type);

/// The name without its namespaces, e.g. "Log"; template arguments are kept.
std::string ShortName(const std::type_info& type);

/// The name that the system's texts give `type`: its built-in value types
/// by their system names ("System.Int32", "System.Int64", "System.Single",
/// "System.Double", "System.Boolean", "System.Byte", "System.Char",
/// "System.String", ...), a byte array as "System.Byte[]", any other type
/// by its QualifiedName.
std::string SystemTypeName(const std::type_info& type);

/// The dotted form of a demangled name.
std::string DottedName(std::string_view demangled);

/// The short form of a demangled name.
std::string ShortNameOf(std::string_view demangled);

/// Qualified name of the dynamic type of `obj`.
template <class T>
std::string QualifiedTypeNameOf(const T& obj) { return QualifiedName(typeid(obj)); }

/// Short name of the dynamic type of `obj`.
template <class T>
std::string ShortTypeNameOf(const T& obj) { return ShortName(typeid(obj)); }

} // namespace Tech::Vesk
