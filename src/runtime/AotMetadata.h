#pragma once
// Supplementary metadata of an ahead-of-time compiled module of the host:
// which module it describes and the ABI that module was built for. The
// runtime records the metadata it accepts; a code module names the host
// modules it was built against, and loads only when each of them has been
// described with the host's own ABI (CodeRuntime).
//
//   vesk-aot-metadata 1
//   module VeskClient.dll
//   compiler gcc 12
//   stdlib libstdc++ 12 cxx11
//   interface 1

#include <cstdint>
#include <span>
#include <string>

#include "runtime/Abi.h"

namespace Runtime {

/// How strictly a metadata text is read.
enum class MetadataMode {
    Exact,    ///< every line must be one this runtime knows
    Superset  ///< lines this runtime does not know are ignored (metadata of newer tools)
};

/// The outcome of loading one metadata text; only Ok records it.
enum class MetadataResult {
    Ok,                  ///< recorded
    Empty,               ///< no bytes (a missing file reads as none)
    BadFormat,           ///< not a metadata text, damaged, or a line it needs is missing
    UnsupportedVersion,  ///< a metadata text of a later format version
    UnknownKey,          ///< a line this runtime does not know, in Exact mode
    AbiMismatch,         ///< it describes a build with another ABI than the host's
    AlreadyLoaded        ///< metadata of this module was recorded before
};

/// The name of a result code: "Ok", "Empty", "BadFormat", "UnsupportedVersion",
/// "UnknownKey", "AbiMismatch" or "AlreadyLoaded".
const char* MetadataResultName(MetadataResult result);

/// One module's metadata.
struct AotMetadata {
    std::string module;  ///< the module's file name, e.g. "VeskClient.dll"
    AbiFingerprint abi;
};

/// The first line of every metadata text.
inline constexpr std::string_view kMetadataFormat = "vesk-aot-metadata";
inline constexpr int kMetadataVersion = 1;

/// The text of `metadata`, as the build writes it.
std::string WriteAotMetadata(const AotMetadata& metadata);

/// Reads a metadata text into `out`. Returns Ok, Empty, BadFormat,
/// UnsupportedVersion or UnknownKey (the ABI is not compared here); `error`
/// says why when it is not Ok.
MetadataResult ReadAotMetadata(std::span<const uint8_t> bytes, MetadataMode mode, AotMetadata& out, std::string& error);

} // namespace Runtime
