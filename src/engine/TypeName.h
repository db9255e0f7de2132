#pragma once
// Readable type names for the engine's own log texts.

#include <string>
#include <typeinfo>

namespace Engine {

/// The demangled name of `type`, e.g. "Engine::GameObject".
std::string TypeName(const std::type_info& type);

/// Describes the exception being handled, as "<type>: <what()>", or just
/// "<type>" when it is not a std::exception. Call only inside a catch block.
std::string DescribeCurrentException();

} // namespace Engine
