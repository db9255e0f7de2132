#pragma once
// ReleaseStore: the releases of the game's content in the writable data
// folder, where an installed release's files override the package's
// (FileManager), and the way from one release to the next that a crash
// at any moment cannot break (docs/RELEASE_FORMAT.md).
//
// - The update screen downloads the files a new release changes into the
//   staging folder ("update/staging"), checks each one against the signed
//   manifest, and marks the release ready (MarkReady). The running game is
//   left alone: it goes on with the files it started with.
// - The next start (BeginStart, from Startup before any code is read)
//   finishes a change that a crash interrupted, then applies a ready
//   release: every staged file is checked again, a journal of moves is
//   written, the files are moved into place, the files they replace into
//   the backup folder, and the new state is written. A crash before the
//   journal leaves the old release, after it the next start finishes it:
//   a start never sees a mix of two releases.
// - A release just applied is on trial until the game marks it started
//   (MarkStarted). A start that finds the release still on trial after an
//   earlier attempt, or whose module the runtime refuses, rolls back to
//   the release before it (RollBack), moving the backups into place, and
//   remembers the refused release so that it is not installed again.
//
// Every method reads and writes the data folder on the calling thread
// (main thread at start-up and on the update screen); the object keeps no
// state that the files do not hold, so two stores of one folder agree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lite/data/ResInfoSet.h"
#include "main/update/ReleaseManifest.h"
#include "main/update/ReleaseState.h"
#include "runtime/Ed25519.h"

namespace Tech::Vesk::Update {

/// What a start found and did (BeginStart).
struct StartReport {
    int release = 0;                       ///< the release that starts
    bool recovered = false;                ///< an interrupted change was finished
    bool applied = false;                  ///< a ready release was applied
    bool onTrial = false;                  ///< the release that starts is on trial
    std::optional<RefusedRelease> rolledBack;  ///< a release that was rolled back, and why
};

class ReleaseStore {
public:
    /// A store over `dataFolder` for the platform whose folder name is
    /// `platformFolder` ("android", "ios"), trusting manifests signed for
    /// `trusted`; `packagedManifest` is the package's own manifest text (none
    /// or empty: the package has none, and counts as release 0).
    ReleaseStore(std::string dataFolder, std::string platformFolder, ::Runtime::Ed25519PublicKey trusted,
                 std::optional<std::string> packagedManifest);

    /// The store of this run: FileManager's data folder and package, the
    /// platform of PlatformUtil, the key of HotUpdateRuntime.
    static ReleaseStore OfThisRun();

    // The installed release.

    /// The number of the release installed (0: a package without manifest).
    int InstalledRelease();
    /// Its manifest, none for release 0.
    const std::optional<ReleaseManifest>& InstalledManifest();
    /// Its files of this platform, by path.
    Data::ResInfoSet InstalledFiles();
    /// Whether it is the package's own release (no release installed in the data folder).
    bool InstalledFromPackage();
    /// Whether it is on trial (applied, and not yet marked started).
    bool OnTrial();
    /// The releases refused so far, oldest first.
    std::vector<RefusedRelease> Refused();
    /// Whether `release` was refused.
    bool IsRefused(int release);

    // Starts.

    /// Finishes an interrupted change, goes back to the package's release
    /// when the installed one cannot be read or the package's is as new (an
    /// app update), rolls back a release on trial whose earlier start did
    /// not end in MarkStarted, applies a ready release, and counts this start. Throws std::runtime_error when the data folder
    /// cannot be changed: no start may run on a half-made change.
    StartReport BeginStart();
    /// Ends the trial of the installed release: it is the last good one from
    /// now on, and the backups of the one before are deleted.
    void MarkStarted();
    /// Rolls the installed release back to the last good one (the release
    /// before a trial, or the package's), remembering it as refused for
    /// `reason`. False when the package's release is installed (nothing to
    /// roll back). Throws std::runtime_error as BeginStart does.
    bool RollBack(const std::string& reason);

    // Staging (the update screen).

    /// The full path of the verified staged copy of a release file.
    std::string StagedFile(std::string_view path) const;
    /// The full path of the partial download of the content `id`.
    std::string PartFile(std::string_view id) const;
    /// Marks the staged release `manifest` ready for the next start; false
    /// (logged) when it is not newer than the installed one, was refused, or
    /// a changed file of this platform is not staged with its size (files
    /// are checked whole as they are staged, and again by the apply).
    bool MarkReady(const ReleaseManifest& manifest);
    /// The release marked ready, or none.
    std::optional<ReleaseManifest> ReadyRelease();
    /// Deletes staged files and partial downloads that `keep` (a manifest's
    /// files) no longer needs, and the ready mark of another release.
    void CleanStaging(const ReleaseManifest& keep);

    /// The data folder, with a final "/".
    const std::string& DataFolder() const noexcept { return data_; }
    const std::string& PlatformFolder() const noexcept { return platform_; }
    /// The key release manifests must be signed with.
    const ::Runtime::Ed25519PublicKey& Trusted() const noexcept { return trusted_; }

private:
    std::string full(std::string_view relative) const { return data_ + std::string(relative); }
    const ReleaseState& state();
    void saveState(const ReleaseState& next);
    std::optional<ReleaseManifest> open(const std::optional<std::string>& text, std::string_view what);
    bool recover();
    void begin(const ReleaseJournal& journal);
    void run(const ReleaseJournal& journal);
    void runStep(const JournalStep& step);
    bool applyReady(StartReport& report);
    void resetToPackage(const std::string& why);
    void rollBack(const std::string& reason, StartReport* report);

    std::string data_;
    std::string platform_;
    ::Runtime::Ed25519PublicKey trusted_;
    std::optional<ReleaseManifest> packaged_;
    std::optional<ReleaseState> state_;               // as last read or written
    std::optional<ReleaseManifest> installed_;        // of state_
    bool installedRead_ = false;
    bool stateDamaged_ = false;                       // state.json could not be read
};

namespace detail {
/// Called before each change a journal's run makes to the data folder (and
/// before the journal itself is written), so that tests can end the process
/// at any of them; null for none. Returns the previous hook.
using JournalHook = void (*)();
JournalHook SetJournalHook(JournalHook hook);
} // namespace detail

} // namespace Tech::Vesk::Update
