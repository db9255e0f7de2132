#pragma once
// Failures are C++ exceptions. The framework's own exception type captures
// a stack text where it is thrown; any exception can carry an inner one as
// a std::nested_exception (throw with std::throw_with_nested).

#include <exception>
#include <stdexcept>
#include <string>

namespace Tech::Vesk {

/// The framework's exception: a message and the stack text of the throw site.
class VeskException : public std::runtime_error {
public:
    explicit VeskException(const std::string& message);
    /// One frame per line, innermost first, each starting with "at ".
    const std::string& StackText() const noexcept { return stackText_; }

private:
    std::string stackText_;
};

/// What a log record shows of one exception.
struct ExceptionInfo {
    std::string typeName;      ///< qualified, e.g. "Tech.Vesk.VeskException"
    std::string shortTypeName; ///< e.g. "VeskException"
    std::string message;       ///< what(), or empty for a non-std exception
    std::string stackText;     ///< empty when the exception carries none
    std::exception_ptr inner;  ///< the nested exception, or null
};

/// Describes `ex` (which must not be null).
ExceptionInfo DescribeException(const std::exception_ptr& ex);

/// The message of `ex`, or the empty text for null.
std::string ExceptionMessage(const std::exception_ptr& ex);

/// The stack text of the calling thread, one "at <frame>" per line, without
/// the innermost `skip` frames (this function's own frame is always left out).
std::string CaptureStackText(int skip = 0);

} // namespace Tech::Vesk
