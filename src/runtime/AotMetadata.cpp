/*
 * Converts module metadata to text and back, leaving the comparison with the host's ABI to the
 * caller. Reading checks the format name and version first, then the entries, then that nothing
 * required is absent.
 */
#include "runtime/AotMetadata.h"

#include <string_view>

#include "runtime/DescriptionText.h"

namespace Runtime {

const char* MetadataResultName(MetadataResult result) {
    switch (result) {
    case MetadataResult::Ok: return "Ok";
    case MetadataResult::Empty: return "Empty";
    case MetadataResult::BadFormat: return "BadFormat";
    case MetadataResult::UnsupportedVersion: return "UnsupportedVersion";
    case MetadataResult::UnknownKey: return "UnknownKey";
    case MetadataResult::AbiMismatch: return "AbiMismatch";
    case MetadataResult::AlreadyLoaded: return "AlreadyLoaded";
    }
    return "Unknown";
}

std::string WriteAotMetadata(const AotMetadata& metadata) {
    // Writes the keys that ReadAotMetadata knows, so the layout passes Exact mode too. A key added
    // here must also be added there.
    return std::string(kMetadataFormat) + " " + std::to_string(kMetadataVersion) + "\n" +  //
           "module " + metadata.module + "\n" +                                          //
           "compiler " + metadata.abi.compiler + "\n" +                                  //
           "stdlib " + metadata.abi.standardLibrary + "\n" +                             //
           "interface " + std::to_string(metadata.abi.interfaceVersion) + "\n";
}

MetadataResult ReadAotMetadata(std::span<const uint8_t> bytes, MetadataMode mode, AotMetadata& out, std::string& error) {
    // In these returns the comma operator sets the error text first and then yields the result
    // code.
    if (bytes.empty()) return error = "no metadata bytes", MetadataResult::Empty;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto description = detail::ReadDescription(text, error);
    if (!description) return MetadataResult::BadFormat;
    if (description->format != kMetadataFormat)
        return error = "it is not a metadata text (it starts with '" + description->format + "')", MetadataResult::BadFormat;
    // Tested before the entries, so a text of version 2 is reported as unsupported in both modes,
    // not as having an unknown key.
    if (description->version > kMetadataVersion)
        return error = "it has format version " + std::to_string(description->version) + ", this runtime reads " +
                       std::to_string(kMetadataVersion),
               MetadataResult::UnsupportedVersion;
    if (description->version < 1) return error = "it has no valid format version", MetadataResult::BadFormat;

    // Filled locally and moved to out only at the end, so a failed read leaves the caller's object
    // untouched.
    AotMetadata metadata;
    int abiLines = 0;
    for (const auto& [key, value] : description->entries) {
        if (key == "module") {
            metadata.module = value;
        } else if (key == "compiler" || key == "stdlib" || key == "interface") {
            if (!ReadAbiLine(key, value, metadata.abi))
                return error = "its '" + key + "' line is not valid", MetadataResult::BadFormat;
            ++abiLines;
        } else if (mode == MetadataMode::Exact) {
            return error = "it has the line '" + key + "', which this runtime does not know", MetadataResult::UnknownKey;
        }
    }
    if (metadata.module.empty()) return error = "it names no module", MetadataResult::BadFormat;
    if (abiLines != 3) return error = "it lacks one of its compiler, stdlib and interface lines", MetadataResult::BadFormat;
    out = std::move(metadata);
    return MetadataResult::Ok;
}

} // namespace Runtime
