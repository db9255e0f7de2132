/*
 * Turns compiler type names and the exception in flight into log text through the C++ ABI library.
 */
#include "engine/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace Engine {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string DescribeCurrentException() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string text = type ? TypeName(*type) : std::string("unknown exception");
    try {
        // Rethrowing is how what() is reached; with no exception being handled it would end the
        // program.
        throw;
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (...) {
    }
    return text;
}

} // namespace Engine
