/*
 * Turns the call stack and caught exceptions into text for log records. VeskException captures its
 * stack when constructed, and DescribeException later reads that text back along with type name,
 * message and nested exception. An exception_ptr can't be inspected directly, so the functions
 * rethrow it and let the catch clauses sort it by type.
 */
#include "lite/core/Exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "lite/core/TypeName.h"

namespace Tech::Vesk {

namespace {

// backtrace_symbols gives "module(mangled+0x1f) [0xaddr]"; keep the
// demangled function and the module for frames without a symbol.
std::string describeFrame(const char* raw) {
    std::string text(raw);
    auto open = text.find('(');
    auto plus = text.find('+', open == std::string::npos ? 0 : open);
    // In "app(+0x1f)" open is 3 and plus is 4, so no symbol lies between them and the raw text is
    // kept.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
        std::string mangled = text.substr(open + 1, plus - open - 1);
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
        if (status == 0 && name) return name.get();
        // Names that don't demangle, such as the C symbol "main", are returned unchanged.
        return mangled;
    }
    return text;
}

} // namespace

std::string CaptureStackText(int skip) {
    constexpr int kMaxFrames = 48;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // The pointer array and its strings are one malloc block, so a single free releases both.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string out;
    if (!symbols) return out;
    // Frame 0 is this function. The VeskException constructor passes skip = 1, so i starts at 2
    // and leaves the constructor out as well.
    for (int i = 1 + skip; i < count; ++i) {
        std::string frame = describeFrame(symbols.get()[i]);
        // Frames below main belong to the C runtime, not to the program.
        if (frame.find("__libc_start") != std::string::npos) break;
        if (!out.empty()) out += '\n';
        out += "at ";
        out += frame;
    }
    return out;
}

VeskException::VeskException(const std::string& message)
    : std::runtime_error(message), stackText_(CaptureStackText(1)) {}

ExceptionInfo DescribeException(const std::exception_ptr& ex) {
    ExceptionInfo info;
    std::string demangled;
    try {
        // VeskException must be caught before its base std::exception, or the stack text would be
        // lost. typeid on the reference yields the thrown type, not the handler's.
        std::rethrow_exception(ex);
    } catch (const VeskException& e) {
        demangled = DemangledName(typeid(e));
        info.message = e.what();
        info.stackText = e.StackText();
    } catch (const std::exception& e) {
        demangled = DemangledName(typeid(e));
        info.message = e.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        demangled = type ? DemangledName(*type) : "unknown";
    }
    // throw_with_nested wraps the thrown type; show the type that was thrown.
    constexpr std::string_view wrapper = "std::_Nested_exception<";
    if (demangled.starts_with(wrapper) && demangled.ends_with('>'))
        demangled = demangled.substr(wrapper.size(), demangled.size() - wrapper.size() - 1);
    info.typeName = DottedName(demangled);
    info.shortTypeName = ShortNameOf(demangled);
    try {
        // One throw enters only one handler, so finding a nested exception takes a second rethrow.
        // Without one, the catch-all leaves inner null.
        std::rethrow_exception(ex);
    } catch (const std::nested_exception& nested) {
        info.inner = nested.nested_ptr();
    } catch (...) {
    }
    return info;
}

std::string ExceptionMessage(const std::exception_ptr& ex) {
    // Rethrowing a null exception_ptr is not allowed, so null returns early.
    if (!ex) return {};
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

} // namespace Tech::Vesk
