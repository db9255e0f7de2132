/*
 * Compares a file on disk with its manifest entry, from the cheapest test to the dearest:
 * presence, size, then a hash of the whole content. The first mismatch is returned as a message
 * naming the entry's path, not the full path.
 */
#include "main/update/ReleaseFileCheck.h"

#include "lite/data/utils/Digests.h"
#include "lite/data/utils/IOUtils.h"

namespace Tech::Vesk::Update {
namespace {
constexpr std::size_t kChunkBytes = 256 * 1024;
}

std::optional<std::string> ReleaseFileProblem(const std::string& fullPath, const Data::ResInfo& entry) {
    const std::string path = entry.Name.value_or("");
    const std::int64_t size = Utils::IOUtils::FileSize(fullPath);
    if (size < 0) return "'" + path + "' is missing";
    // A wrong size is reported without reading the file, so a truncated download costs no hashing.
    if (size != entry.Size)
        return "'" + path + "' has " + std::to_string(size) + " bytes instead of " + std::to_string(entry.Size);
    Utils::Sha256Stream sha;
    try {
        if (!Utils::IOUtils::ReadFileChunks(fullPath, kChunkBytes, [&](std::span<const std::uint8_t> chunk) { sha.Update(chunk); }))
            return "'" + path + "' is missing";
    } catch (const std::exception& e) {
        return "'" + path + "' cannot be read: " + e.what();
    }
    if (sha.Finish() != entry.Id.value_or("")) return "the content of '" + path + "' does not match its SHA-256";
    return std::nullopt;
}

} // namespace Tech::Vesk::Update
