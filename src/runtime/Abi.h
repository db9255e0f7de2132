#pragma once
// ABI fingerprints: what a piece of compiled code was built for, so the
// runtime can refuse a code module whose build does not match the host's
// before it runs a line of it. The host and every code module compile this
// header, so each carries the fingerprint of its own build (VESK_ABI_TEXT).
//
//   compiler          "gcc 12", "clang 16"
//   standard library  "libstdc++ 12 cxx11", "libc++ 16000"
//   interface         VESK_INTERFACE_VERSION, the version of the framework's
//                     headers that modules compile against

#include <cstddef>  // names the standard library's version macros
#include <optional>
#include <string>
#include <string_view>

/// Raise by one whenever a header that code modules compile against changes
/// in a way that breaks modules built before (a class layout, a virtual
/// function, an inline function's behaviour).
#define VESK_INTERFACE_VERSION 1

#define VESK_ABI_STR2(x) #x
#define VESK_ABI_STR(x) VESK_ABI_STR2(x)

#if defined(__clang__)
#define VESK_ABI_COMPILER "clang " VESK_ABI_STR(__clang_major__)
#elif defined(__GNUC__)
#define VESK_ABI_COMPILER "gcc " VESK_ABI_STR(__GNUC__)
#else
#define VESK_ABI_COMPILER "unknown"
#endif

#if defined(_LIBCPP_VERSION)
#define VESK_ABI_STDLIB_BASE "libc++ " VESK_ABI_STR(_LIBCPP_VERSION)
#elif defined(_GLIBCXX_RELEASE)
#if _GLIBCXX_USE_CXX11_ABI
#define VESK_ABI_STDLIB_BASE "libstdc++ " VESK_ABI_STR(_GLIBCXX_RELEASE) " cxx11"
#else
#define VESK_ABI_STDLIB_BASE "libstdc++ " VESK_ABI_STR(_GLIBCXX_RELEASE) " old-strings"
#endif
#else
#define VESK_ABI_STDLIB_BASE "unknown"
#endif

// Debug containers have another layout than the plain ones.
#if defined(_GLIBCXX_DEBUG)
#define VESK_ABI_STDLIB VESK_ABI_STDLIB_BASE " debug"
#else
#define VESK_ABI_STDLIB VESK_ABI_STDLIB_BASE
#endif

/// The fingerprint as the lines of a metadata or module description.
#define VESK_ABI_TEXT                       \
    "compiler " VESK_ABI_COMPILER "\n"      \
    "stdlib " VESK_ABI_STDLIB "\n"          \
    "interface " VESK_ABI_STR(VESK_INTERFACE_VERSION) "\n"

namespace Runtime {

/// What a piece of code was compiled for. Two builds can share objects and
/// calls only when their fingerprints are equal.
struct AbiFingerprint {
    std::string compiler;         ///< e.g. "gcc 12"
    std::string standardLibrary;  ///< e.g. "libstdc++ 12 cxx11"
    int interfaceVersion = 0;     ///< VESK_INTERFACE_VERSION of the build

    friend bool operator==(const AbiFingerprint&, const AbiFingerprint&) = default;

    /// "gcc 12, libstdc++ 12 cxx11, interface 1".
    std::string ToString() const;
};

/// The host's own fingerprint (as compiled into the runtime library).
const AbiFingerprint& HostAbi();

/// Reads one fingerprint line ("compiler ...", "stdlib ...", "interface N")
/// into `abi`; false when the key is not one of the three or the interface
/// is not a number.
bool ReadAbiLine(std::string_view key, std::string_view value, AbiFingerprint& abi);

} // namespace Runtime
