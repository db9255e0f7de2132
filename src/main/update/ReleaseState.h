#pragma once
// The two files through which the release store keeps its word across a
// crash (docs/RELEASE_FORMAT.md): the state of the installed release
// ("update/state.json") and the journal of a change in progress
// ("update/journal.json"). Both are written whole and atomically; both live
// in the writable data folder, so reading them checks every path they name.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Tech::Vesk::Update {

/// A file an applied release placed or removed in the data folder, and
/// whether the file it replaced was kept in the backup folder.
struct TouchedFile {
    std::string path;       ///< release path
    bool backedUp = false;  ///< an older copy lay in the data folder and was kept
};

/// A release that was refused or failed to start, and why.
struct RefusedRelease {
    int release = 0;
    std::string reason;
};

/// What is installed in the data folder.
struct ReleaseState {
    /// The signed manifest of the installed release; none: the package's release.
    std::optional<std::string> installed;
    /// On trial: the signed manifest of the release before it (none: the package's).
    std::optional<std::string> previous;
    /// True from an apply until the game marks the release started.
    bool trial = false;
    /// Starts of the release on trial that have begun.
    int attempts = 0;
    /// What the apply of the release on trial changed, so that it can be undone.
    std::vector<TouchedFile> touched;
    /// Releases refused so far, oldest first (at most MaxRefused).
    std::vector<RefusedRelease> refused;

    static constexpr std::size_t MaxRefused = 16;

    nlohmann::json ToJson() const;
    /// The state of a JSON value ToJson made; none, with the reason in
    /// `error`, for anything else.
    static std::optional<ReleaseState> FromJson(const nlohmann::json& json, std::string& error);
};

/// One step of a journal, run again and again until it is done: when
/// `from` is given and no longer exists, the step has happened; otherwise
/// the file at `path` (if any) moves to `backup`, or is deleted when there
/// is neither backup nor `from`, and `from` moves to `path`.
struct JournalStep {
    std::string path;                   ///< release path (in the data folder)
    std::optional<std::string> from;    ///< data-folder path of the file to put there
    std::optional<std::string> backup;  ///< data-folder path where the old file goes
};

/// A change of the installed release: its steps, then the state that holds
/// once they are done, then folders and files to delete.
struct ReleaseJournal {
    std::string kind;  ///< "apply" or "rollback", for the log
    int release = 0;   ///< the release it installs
    std::vector<JournalStep> steps;
    ReleaseState after;
    std::vector<std::string> cleanup;  ///< data-folder paths below UpdateFolder

    nlohmann::json ToJson() const;
    /// As ReleaseState::FromJson; every path must have its form, `from` and
    /// `backup` and the cleanup must lie below UpdateFolder.
    static std::optional<ReleaseJournal> FromJson(const nlohmann::json& json, std::string& error);
};

} // namespace Tech::Vesk::Update
