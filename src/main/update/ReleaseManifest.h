#pragma once
// ReleaseManifest: what one release of the game's content holds, signed by
// the key code modules are signed with (docs/RELEASE_FORMAT.md). `vesk
// publish` writes it beside the release's files; the update screen fetches
// the server's, compares it with the installed one and downloads what
// differs; the release store keeps the installed one.
//
//   vesk-release 1
//   key 1f2e3d4c5b6a7988
//   {"release":2,"files":[{"id":"<sha-256>","name":"dlls/android/Assembly-Update.dll.bytes","crc":1,"size":2,"time":3}]}
//   signature <128 hex digits>
//
// The signature covers every byte before the "signature" line. Opening a
// manifest checks the signature before anything else is read from it, then
// the form of every entry: nothing of an unchecked manifest is ever used.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lite/data/ResInfoSet.h"
#include "runtime/Ed25519.h"

namespace Tech::Vesk::Update {

class ReleaseManifest {
public:
    /// The manifest's file name, at the root of a published release and of a package.
    static constexpr std::string_view FileName = "release.manifest";
    /// The largest manifest read, bytes.
    static constexpr std::size_t MaxBytes = 16 << 20;
    /// The most entries a manifest may list.
    static constexpr std::size_t MaxFiles = 100'000;
    /// The largest file a release may hold, bytes.
    static constexpr std::int64_t MaxFileBytes = std::int64_t{4} << 30;

    /// The manifest text of `files` as release `release`, signed with `key`.
    /// Throws std::invalid_argument naming the entry when a file's path,
    /// id or size could not be opened again, or the release is not 1 or more.
    static std::string Sign(int release, const Data::ResInfoSet& files, const ::Runtime::Ed25519SigningKey& key);
    /// The manifest in `text` once its signature by `trusted` holds and
    /// every entry has its form; none, with the reason in `error`, otherwise.
    static std::optional<ReleaseManifest> Open(std::string_view text, const ::Runtime::Ed25519PublicKey& trusted,
                                               std::string& error);

    /// The release number, 1 or more.
    int Release() const noexcept { return release_; }
    /// The files by path (each entry's Name), in the order the manifest lists them.
    const Data::ResInfoSet& Files() const noexcept { return files_; }
    /// The signed text, as opened.
    const std::string& Text() const noexcept { return text_; }
    /// The files that belong to the platform of `platformFolder` (BelongsToPlatform).
    Data::ResInfoSet FilesFor(std::string_view platformFolder) const;

private:
    int release_ = 0;
    Data::ResInfoSet files_;
    std::string text_;
};

/// What it takes to go from one set of files to another.
struct ReleaseChanges {
    /// Entries of the new set whose path is new or whose content (id, size) differs, in its order.
    std::vector<std::shared_ptr<Data::ResInfo>> Changed;
    /// Paths of the old set that the new one lacks, in the old order.
    std::vector<std::string> Removed;
    /// The sum of the changed entries' sizes.
    std::int64_t Bytes = 0;
};

/// The differences from `from` to `to` (both keyed by path).
ReleaseChanges CompareReleases(const Data::ResInfoSet& from, const Data::ResInfoSet& to);

} // namespace Tech::Vesk::Update
