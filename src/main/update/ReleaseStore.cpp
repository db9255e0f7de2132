/*
 * Keeps one content release installed in the data folder and moves it to another through a journal
 * that can be replayed. MarkReady records a staged release; BeginStart finishes an open journal,
 * falls back to the package where needed, rolls back a failed trial and applies what is ready.
 * Applying, rolling back and resetting only build a ReleaseJournal; begin writes it and run
 * carries it out, which recover repeats after a crash. The parsed state and the installed manifest
 * are cached, and saveState keeps them in step with the disk.
 */
#include "main/update/ReleaseStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "lite/data/utils/BoundedJson.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "main/bootstrap/FileManager.h"
#include "main/bootstrap/HotUpdateRuntime.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/update/ReleaseFileCheck.h"
#include "main/update/ReleasePath.h"

namespace Tech::Vesk::Update {

using Logger::Log;
using Utils::IOUtils;

namespace detail {
namespace {
// Returns a reference so that SetJournalHook can swap the stored pointer and hand back the old
// one, which lets a test restore it.
JournalHook& journalHook() {
    // A test seam, set only by tests that end the process at a change; not run state.
    static JournalHook hook = nullptr;
    return hook;
}
} // namespace

JournalHook SetJournalHook(JournalHook hook) { return std::exchange(journalHook(), hook); }
} // namespace detail

namespace {

// Relative to the data folder; full() adds the prefix. Constants in one file are initialized from
// top to bottom, so this one must stay above those built from it.
const std::string kUpdate(UpdateFolder);
const std::string kStateFile = kUpdate + "/state.json";
const std::string kJournalFile = kUpdate + "/journal.json";
const std::string kReadyFile = kUpdate + "/ready.manifest";
const std::string kStaging = kUpdate + "/staging";
const std::string kParts = kUpdate + "/parts";
const std::string kBackup = kUpdate + "/backup";

// State and journal hold manifests as texts: a few levels are enough.
constexpr int kStateDepth = 8;

void beforeChange() {
    if (const auto hook = detail::journalHook()) hook();
}

bool isFile(const std::string& path) {
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file, and so does a folder.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Thrown in the middle of run, this leaves the journal on disk, so the next BeginStart takes the
// change up again.
[[noreturn]] void cannot(const std::string& what) {
    throw std::runtime_error(what + ": the data folder cannot be changed (is it full or read-only?)");
}

void writeJson(const std::string& path, const nlohmann::json& json) {
    if (!IOUtils::WriteTextFile(path, json.dump(), false)) cannot("cannot write " + path);
}

/// "1 file", "2 files".
std::string files(std::size_t n) { return fmt::format("{0} file{1}", n, n == 1 ? "" : "s"); }

std::string releaseName(const std::optional<ReleaseManifest>& manifest) {
    return manifest ? "release " + std::to_string(manifest->Release()) : "the package's release";
}

} // namespace

ReleaseStore::ReleaseStore(std::string dataFolder, std::string platformFolder, ::Runtime::Ed25519PublicKey trusted,
                           std::optional<std::string> packagedManifest)
    : data_(std::move(dataFolder)), platform_(std::move(platformFolder)), trusted_(trusted) {
    // full() only joins strings, so the folder must end in a slash: "/x/data" becomes "/x/data/".
    if (data_.empty() || data_.back() != '/') data_ += '/';
    if (packagedManifest && !packagedManifest->empty()) {
        std::string error;
        // packaged_ stays empty for a missing, empty or refused manifest, and InstalledRelease
        // then gives 0 as long as nothing is installed.
        packaged_ = ReleaseManifest::Open(*packagedManifest, trusted_, error);
        // The package is signed with the build; a bad one is a build fault, and
        // the package still runs as release 0.
        if (!packaged_) Log::Error("Update: the package's " + std::string(ReleaseManifest::FileName) + " is refused: " + error);
    }
}

ReleaseStore ReleaseStore::OfThisRun() {
    const auto files = Bootstrap::FileManager::Instance();
    // The package's own copy, never a downloaded one: it tells what the package is.
    std::string packaged =
        files->ReadAllTextByFullPath(files->GetReadOnlyPath() + std::string(ReleaseManifest::FileName));
    std::string platform = Bootstrap::PlatformUtil::GetPlatformName();
    // The cast to unsigned char matters because std::tolower is undefined for negative values. A
    // name such as "Android" becomes "android", the form the manifest's files are looked up by.
    std::transform(platform.begin(), platform.end(), platform.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ReleaseStore(files->GetWriteablePath(), std::move(platform), Bootstrap::HotUpdateRuntime::TrustedKey(),
                        std::move(packaged));
}

// ---- the installed release --------------------------------------------------

const ReleaseState& ReleaseStore::state() {
    if (state_) return *state_;
    // The default state means that the package's release runs, with no trial and nothing refused.
    // It stays in force when the file is missing, as in a fresh data folder, and also when it is
    // refused below.
    state_.emplace();
    const std::string path = full(kStateFile);
    if (!isFile(path)) return *state_;
    const auto text = IOUtils::ReadTextFile(path, false);
    const auto json = text ? Utils::BoundedJson::TryParse(*text, kStateDepth) : std::nullopt;
    // Set before parsing, so the message is right when FromJson is not reached; FromJson replaces
    // it with its own reason.
    std::string error = text ? "it is not JSON" : "it cannot be read";
    std::optional<ReleaseState> read = json ? ReleaseState::FromJson(*json, error) : std::nullopt;
    if (read) {
        state_ = std::move(read);
    } else {
        // Written atomically, so only damage makes it unreadable; BeginStart
        // goes back to what the package holds.
        Log::Error("Update: " + path + " is refused (" + error + ")");
        stateDamaged_ = true;
    }
    return *state_;
}

void ReleaseStore::saveState(const ReleaseState& next) {
    // Disk first, memory second: if the write throws, the cache still matches the old file. The
    // installed manifest may belong to another release now, so it is read anew on the next
    // request.
    writeJson(full(kStateFile), next.ToJson());
    state_ = next;
    installedRead_ = false;
}

std::optional<ReleaseManifest> ReleaseStore::open(const std::optional<std::string>& text, std::string_view what) {
    if (!text) return std::nullopt;
    std::string error;
    // Manifests kept in the data folder are checked against the key each time they are opened, not
    // only when they were downloaded. No text gives none silently; a refused one gives none and a
    // log line.
    auto manifest = ReleaseManifest::Open(*text, trusted_, error);
    if (!manifest) Log::Error("Update: the manifest of " + std::string(what) + " is refused: " + error);
    return manifest;
}

const std::optional<ReleaseManifest>& ReleaseStore::InstalledManifest() {
    if (!installedRead_) {
        const auto& s = state();
        // A refused manifest leaves this empty and does not fall back to packaged_, which is how
        // BeginStart tells that a reset is due. The empty result is cached too, so the refusal is
        // logged once per state.
        installed_ = s.installed ? open(s.installed, "the installed release") : packaged_;
        installedRead_ = true;
    }
    return installed_;
}

int ReleaseStore::InstalledRelease() {
    const auto& manifest = InstalledManifest();
    return manifest ? manifest->Release() : 0;
}

Data::ResInfoSet ReleaseStore::InstalledFiles() {
    const auto& manifest = InstalledManifest();
    return manifest ? manifest->FilesFor(platform_) : Data::ResInfoSet();
}

bool ReleaseStore::InstalledFromPackage() { return !state().installed.has_value(); }

bool ReleaseStore::OnTrial() { return state().trial; }

std::vector<RefusedRelease> ReleaseStore::Refused() { return state().refused; }

bool ReleaseStore::IsRefused(int release) {
    const auto& refused = state().refused;
    return std::any_of(refused.begin(), refused.end(), [&](const RefusedRelease& r) { return r.release == release; });
}

// ---- journals ---------------------------------------------------------------

void ReleaseStore::runStep(const JournalStep& step) {
    const std::string target = full(step.path);
    if (step.from) {
        const std::string source = full(*step.from);
        // Returning here also protects the backup: in a second run the new file already lies at
        // the target, and going on would move it over the old file's backup.
        if (!isFile(source)) return;  // moved already
        // After a crash between the two moves the target is gone but the source is still there, so
        // the next run skips this part and only puts the new file in place.
        if (step.backup && isFile(target)) {
            beforeChange();
            if (!IOUtils::MoveFile(target, full(*step.backup), true)) cannot("cannot keep " + target);
        }
        beforeChange();
        if (!IOUtils::MoveFile(source, target, true)) cannot("cannot put " + source + " in place");
        return;
    }
    // Without a source, an absent target means that the step is done or had nothing to do. A
    // second run therefore leaves a backup that was already made alone.
    if (!isFile(target)) return;
    beforeChange();
    if (step.backup) {
        if (!IOUtils::MoveFile(target, full(*step.backup), true)) cannot("cannot keep " + target);
    } else if (!IOUtils::DeleteFile(target)) {
        cannot("cannot delete " + target);
    }
}

// The steps run in order and each can run again, so a run interrupted at any
// point is finished by running the whole journal once more (recover).
void ReleaseStore::run(const ReleaseJournal& journal) {
    // Collects the parent folders at both ends of each move, once each, since a rename changes the
    // folder entries on either side.
    std::set<std::string> folders{full(kUpdate)};
    for (const JournalStep& step : journal.steps) {
        folders.insert(parentOf(full(step.path)));
        if (step.from) folders.insert(parentOf(full(*step.from)));
        if (step.backup) folders.insert(parentOf(full(*step.backup)));
    }
    for (const JournalStep& step : journal.steps) runStep(step);
    // The moves reach the device before the state that relies on them.
    for (const std::string& folder : folders)
        if (IOUtils::ExistDir(folder)) IOUtils::FlushDir(folder);
    beforeChange();
    // The state is written after the files are in place and before the journal goes. A crash on
    // either side of this line replays the journal, which skips the finished moves and writes the
    // same state again.
    saveState(journal.after);
    // Cleanup must follow the steps, because it removes the folders they take files from: staging
    // for an apply, backup for a rollback.
    for (const std::string& path : journal.cleanup) {
        beforeChange();
        const std::string target = full(path);
        // The list mixes files and folders, such as ready.manifest and staging, so the kind is
        // looked up for each entry.
        const bool gone = isFile(target) ? IOUtils::DeleteFile(target) : IOUtils::DeleteDir(target);
        // Left-overs only cost room; the next change removes them.
        if (!gone) Log::Warn("Update: cannot delete " + target);
    }
    beforeChange();
    // Unlike a left-over folder, a journal that stays is an error: the next start would replay it
    // and put its state back over a newer one, for example turning a started release into one on
    // trial again.
    if (!IOUtils::DeleteFile(full(kJournalFile))) cannot("cannot delete " + full(kJournalFile));
    IOUtils::FlushDir(full(kUpdate));
}

void ReleaseStore::begin(const ReleaseJournal& journal) {
    IOUtils::CreateDir(full(kUpdate));
    beforeChange();
    // From here on the change is decided: a crash before this write keeps the old release, and one
    // after it is finished by recover. Nothing may be moved earlier.
    writeJson(full(kJournalFile), journal.ToJson());
    run(journal);
}

bool ReleaseStore::recover() {
    const std::string path = full(kJournalFile);
    if (!isFile(path)) return false;
    const auto text = IOUtils::ReadTextFile(path, false);
    // The depth limit leaves room for the deepest nesting a journal has, four levels: the journal,
    // its state, a list in it, and an item of that list.
    const auto json = text ? Utils::BoundedJson::TryParse(*text, kStateDepth) : std::nullopt;
    std::string error = text ? "it is not JSON" : "it cannot be read";
    const auto journal = json ? ReleaseJournal::FromJson(*json, error) : std::nullopt;
    // Written atomically: one that cannot be read is damage, and no start may
    // guess which files of which release lie where.
    if (!journal) throw std::runtime_error("the journal " + path + " is refused (" + error + "): reinstall the game");
    Log::Info(fmt::format("Update: finishing the interrupted {0} of release {1}", journal->kind, journal->release));
    run(*journal);
    return true;
}

// ---- starts -----------------------------------------------------------------

StartReport ReleaseStore::BeginStart() {
    StartReport report;
    // Drops what is cached so that this start works from the files alone. recover has to come
    // before the first state() call, since replaying a journal rewrites state.json.
    state_.reset();
    installedRead_ = false;
    stateDamaged_ = false;
    report.recovered = recover();
    const bool installed = state().installed.has_value();  // reads the state, and learns of damage
    // With nothing installed and a readable state, the package's files already run and there is
    // nothing to remove. Otherwise the first reason that holds decides; a package with release 12
    // replaces an installed 12 as well as an 11.
    if (stateDamaged_ || installed) {
        // The data folder's files override the package's: they go when their
        // release cannot be read, or when a newer package (an app update)
        // brought its own release.
        if (stateDamaged_)
            resetToPackage("the state of the installed release cannot be read");
        else if (!InstalledManifest())
            resetToPackage("the installed release's manifest is refused");
        else if (packaged_ && packaged_->Release() >= InstalledRelease())
            resetToPackage(fmt::format("the package holds release {0}, which is not older than the installed release {1}",
                                       packaged_->Release(), InstalledRelease()));
    }
    // An applied release gets one start: the first raises attempts from 0 to 1, and if MarkStarted
    // does not follow, the next start finds 1 and rolls back. An apply that recover has just
    // finished still has 0 and is kept.
    if (state().trial && state().attempts > 0)
        rollBack(fmt::format("release {0} did not finish starting", InstalledRelease()), &report);
    report.applied = applyReady(report);
    if (state().trial) {
        ReleaseState next = state();
        // Saved before the game goes on, so a start that crashes has already been counted.
        ++next.attempts;
        saveState(next);
        report.onTrial = true;
    }
    report.release = InstalledRelease();
    return report;
}

void ReleaseStore::MarkStarted() {
    // Outside a trial this does nothing, so it may be called more than once.
    if (!state().trial) return;
    ReleaseState next = state();
    next.trial = false;
    next.attempts = 0;
    // With the previous manifest and the touched files forgotten, a later RollBack can only lead
    // to the package's release.
    next.previous.reset();
    next.touched.clear();
    // Must come before the backups are deleted: in the other order, a crash in between would leave
    // a trial whose rollback finds no backups to put back.
    saveState(next);
    // Only room is lost if this is cut short: the next apply clears the folder first.
    IOUtils::DeleteDir(full(kBackup));
    Log::Info(fmt::format("Update: release {0} started; it is the last good release", InstalledRelease()));
}

bool ReleaseStore::RollBack(const std::string& reason) {
    if (InstalledFromPackage()) return false;
    rollBack(reason, nullptr);
    return true;
}

void ReleaseStore::rollBack(const std::string& reason, StartReport* report) {
    // A reference into state_, which run overwrites through saveState. Whatever is needed from it
    // is copied into the journal or into locals before begin.
    const ReleaseState& s = state();
    const int release = InstalledRelease();
    ReleaseJournal journal;
    journal.kind = "rollback";
    journal.release = 0;
    if (s.trial) {
        // The backups hold what the release on trial replaced.
        for (const TouchedFile& file : s.touched) {
            // A file that replaced or removed an older copy gets that copy back. One that was new
            // to the data folder is deleted, so that the package's file, if it has one, shows
            // again.
            if (file.backedUp)
                journal.steps.push_back({file.path, kBackup + "/" + file.path, std::nullopt});
            else
                journal.steps.push_back({file.path, std::nullopt, std::nullopt});
        }
        journal.after.installed = s.previous;
    } else {
        // No backups of a release that started well: back to the package.
        const auto& manifest = InstalledManifest();
        const Data::ResInfoSet files = manifest ? manifest->FilesFor(platform_) : Data::ResInfoSet();
        // Listed files that lie only in the package are harmless here, since runStep skips a
        // target that is not in the data folder.
        for (const auto& [path, res] : files.ResMap()) journal.steps.push_back({path, std::nullopt, std::nullopt});
    }
    // Opened only for its number, used in the journal and the log; the state keeps the text
    // itself.
    const auto before = open(journal.after.installed, "the release before");
    journal.release = before ? before->Release() : (packaged_ ? packaged_->Release() : 0);
    journal.after.refused = s.refused;
    journal.after.refused.push_back({release, reason});
    // Keeps the newest 16: a 17th entry pushes out the oldest, and IsRefused then no longer knows
    // that release.
    if (journal.after.refused.size() > ReleaseState::MaxRefused)
        journal.after.refused.erase(journal.after.refused.begin());
    // The ready mark goes too, so the applyReady that follows in BeginStart finds nothing, and a
    // release that was waiting has to be staged again.
    journal.cleanup = {kBackup, kStaging, kParts, kReadyFile};
    const std::string target = before      ? releaseName(before)
                               : packaged_ ? fmt::format("release {0}, the package's", packaged_->Release())
                                           : "the package's release";
    Log::Error(fmt::format("Update: release {0} is refused ({1}); rolling back to {2}", release, reason, target));
    begin(journal);
    if (report) report->rolledBack = RefusedRelease{release, reason};
}

void ReleaseStore::resetToPackage(const std::string& why) {
    const ReleaseState& s = state();
    std::set<std::string> paths;
    const auto addFiles = [&](const std::optional<ReleaseManifest>& manifest) {
        if (!manifest) return;
        const Data::ResInfoSet files = manifest->FilesFor(platform_);
        for (const auto& [path, res] : files.ResMap()) paths.insert(path);
    };
    // With a damaged state nothing is known of the installed release: touched is empty and
    // InstalledManifest gives packaged_. The package's own list then names the copies that
    // override it.
    addFiles(packaged_);
    addFiles(InstalledManifest());
    for (const TouchedFile& file : s.touched) paths.insert(file.path);
    ReleaseJournal journal;
    // FromJson knows only "apply" and "rollback", so a reset must use one of them to be
    // replayable. Unlike rollBack, it adds no refused release and puts no backups back.
    journal.kind = "rollback";
    journal.release = packaged_ ? packaged_->Release() : 0;
    for (const std::string& path : paths) journal.steps.push_back({path, std::nullopt, std::nullopt});
    // Only the refused list is carried over; the other fields keep their defaults, which mean the
    // package's release.
    journal.after.refused = s.refused;
    journal.cleanup = {kBackup, kStaging, kParts, kReadyFile};
    Log::Warn(fmt::format("Update: {0}; the package's release {1} runs, and the installed files are removed", why,
                          journal.release));
    begin(journal);
}

bool ReleaseStore::applyReady(StartReport& report) {
    (void)report;
    auto ready = ReadyRelease();
    if (!ready) return false;
    const ReleaseState& s = state();
    // Removes only the ready mark and returns false for the caller to pass on. The staged files
    // stay and can serve a later release.
    const auto dropReady = [&](const std::string& why) {
        Log::Error(fmt::format("Update: release {0} is not applied: {1}", ready->Release(), why));
        IOUtils::DeleteFile(full(kReadyFile));
        return false;
    };
    if (s.trial) return false;  // applied over a good release only; the game marks it first
    if (ready->Release() <= InstalledRelease())
        return dropReady(fmt::format("release {0} is installed", InstalledRelease()));
    if (IsRefused(ready->Release())) return dropReady("it was refused before");

    // Compared with what is installed, for this platform, so files that stay the same need no
    // staged copy and no step.
    const ReleaseChanges changes = CompareReleases(InstalledFiles(), ready->FilesFor(platform_));
    for (const auto& res : changes.Changed) {
        const std::string& path = *res->Name;
        if (auto problem = ReleaseFileProblem(StagedFile(path), *res)) {
            // Deleted so that MarkReady finds it missing until it has been staged again.
            IOUtils::DeleteFile(StagedFile(path));
            return dropReady("its staged file " + *problem);
        }
        // On the device before the journal that puts it in place.
        if (!IOUtils::FlushFile(StagedFile(path))) cannot("cannot flush " + StagedFile(path));
    }
    // Backups of an earlier trial that MarkStarted could not delete.
    if (!IOUtils::DeleteDir(full(kBackup))) cannot("cannot clear " + full(kBackup));

    ReleaseJournal journal;
    journal.kind = "apply";
    journal.release = ready->Release();
    for (const auto& res : changes.Changed) {
        const std::string& path = *res->Name;
        std::optional<std::string> backup;
        // A backup is planned only for a copy in the data folder. A file that exists only in the
        // package is merely overridden, and touched records that its undo is a deletion.
        if (isFile(full(path))) backup = kBackup + "/" + path;
        journal.steps.push_back({path, kStaging + "/" + path, backup});
        journal.after.touched.push_back({path, backup.has_value()});
    }
    std::size_t removed = 0;
    for (const std::string& path : changes.Removed) {
        if (!isFile(full(path))) continue;  // a file of the package, which stays
        ++removed;
        // No source and a backup: the file leaves its place but can return. Its presence was
        // checked just above, so backedUp is true.
        journal.steps.push_back({path, std::nullopt, kBackup + "/" + path});
        journal.after.touched.push_back({path, true});
    }
    journal.after.installed = ready->Text();
    // None here means that the package's release was running, and a rollback then returns to it.
    journal.after.previous = s.installed;
    journal.after.trial = true;
    journal.after.attempts = 0;
    journal.after.refused = s.refused;
    // The backup folder is left out on purpose: the trial may still need it, and MarkStarted
    // deletes it.
    journal.cleanup = {kStaging, kParts, kReadyFile};
    // Steps hold placed and removed files together: 5 steps with 2 removals are logged as "3 files
    // placed, 2 removed".
    Log::Info(fmt::format("Update: applying release {0} over {1}: {2} placed, {3} removed", ready->Release(),
                          releaseName(InstalledManifest()), files(journal.steps.size() - removed), removed));
    begin(journal);
    return true;
}

// ---- staging ----------------------------------------------------------------

std::string ReleaseStore::StagedFile(std::string_view path) const { return full(kStaging + "/" + std::string(path)); }

// Named by content id and not by path; CleanStaging gets the id back by cutting off ".part".
std::string ReleaseStore::PartFile(std::string_view id) const { return full(kParts + "/" + std::string(id) + ".part"); }

bool ReleaseStore::MarkReady(const ReleaseManifest& manifest) {
    const auto refuse = [&](const std::string& why) {
        Log::Error(fmt::format("Update: release {0} is not made ready: {1}", manifest.Release(), why));
        return false;
    };
    if (manifest.Release() <= InstalledRelease())
        return refuse(fmt::format("release {0} is installed", InstalledRelease()));
    if (IsRefused(manifest.Release())) return refuse("it was refused before");
    // Sizes only: each file was checked whole as it was staged, and the apply
    // checks every one again before it moves anything.
    for (const auto& res : CompareReleases(InstalledFiles(), manifest.FilesFor(platform_)).Changed) {
        const std::int64_t size = IOUtils::FileSize(StagedFile(*res->Name));
        // A negative size stands for a file that cannot be found.
        if (size < 0) return refuse("its staged file '" + *res->Name + "' is missing");
        if (size != res->Size)
            return refuse(fmt::format("its staged file '{0}' has {1} bytes instead of {2}", *res->Name, size, res->Size));
    }
    IOUtils::CreateDir(full(kUpdate));
    // Written last, so the mark exists only once the checks above have passed. A failed write
    // returns false here and does not throw as the journal's writes do.
    if (!IOUtils::WriteTextFile(full(kReadyFile), manifest.Text(), false)) return refuse("cannot write " + full(kReadyFile));
    return true;
}

std::optional<ReleaseManifest> ReleaseStore::ReadyRelease() {
    const std::string path = full(kReadyFile);
    if (!isFile(path)) return std::nullopt;
    const auto manifest = open(IOUtils::ReadTextFile(path, false), "the ready release");
    // A getter that also cleans up: a mark that cannot be read or is refused is removed, so later
    // calls and starts do not meet it again.
    if (!manifest) IOUtils::DeleteFile(path);
    return manifest;
}

void ReleaseStore::CleanStaging(const ReleaseManifest& keep) {
    const auto files = keep.FilesFor(platform_);
    const std::string staging = IOUtils::FullPath(full(kStaging));
    if (IOUtils::ExistDir(staging))
        for (const std::string& file : IOUtils::FindFiles(staging, true, "*")) {
            // lexically_relative compares only the text of the paths, and generic_string gives
            // forward slashes as in the manifest: "/d/update/staging/a/b.txt" becomes "a/b.txt".
            const auto relative = std::filesystem::path(file).lexically_relative(staging).generic_string();
            if (!files.Get(relative)) IOUtils::DeleteFile(file);
        }
    const std::string parts = full(kParts) + "/";
    if (IOUtils::ExistDir(parts))
        for (const std::string& file : IOUtils::FindFiles(parts, false, "*.part")) {
            const std::string name = std::filesystem::path(file).stem().string();
            if (!files.GetById(name)) IOUtils::DeleteFile(file);
        }
    if (isFile(full(kReadyFile))) {
        const auto ready = ReadyRelease();
        // The mark for the release being kept stays, so cleaning up again does not undo MarkReady.
        if (ready && ready->Release() != keep.Release()) IOUtils::DeleteFile(full(kReadyFile));
    }
}

} // namespace Tech::Vesk::Update
