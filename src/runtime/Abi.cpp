/*
 * Formats ABI fingerprints, holds the host's own, built once from this build's macros, and parses
 * single fingerprint lines.
 */
#include "runtime/Abi.h"

#include <charconv>

namespace Runtime {

std::string AbiFingerprint::ToString() const {
    return compiler + ", " + standardLibrary + ", interface " + std::to_string(interfaceVersion);
}

const AbiFingerprint& HostAbi() {
    static const AbiFingerprint host{VESK_ABI_COMPILER, VESK_ABI_STDLIB, VESK_INTERFACE_VERSION};
    return host;
}

bool ReadAbiLine(std::string_view key, std::string_view value, AbiFingerprint& abi) {
    if (key == "compiler") {
        abi.compiler = value;
    } else if (key == "stdlib") {
        abi.standardLibrary = value;
    } else if (key == "interface") {
        int version = 0;
        // The whole value must be a number: "12" is read, while "12a", an empty value, an overflow
        // or "-1" returns false and leaves the version as it was.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), version);
        if (ec != std::errc() || end != value.data() + value.size() || version < 0) return false;
        abi.interfaceVersion = version;
    } else {
        return false;
    }
    return true;
}

} // namespace Runtime
