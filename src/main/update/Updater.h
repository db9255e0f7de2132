#pragma once
// Updater: the update screen's check for a new release, polled once per
// frame on the main thread (docs/RELEASE_FORMAT.md).
//
//   checking     fetches "<server>/release.manifest" and opens it with the
//                build's trusted key (a bad signature is refused);
//   downloading  fetches, one at a time, the files of this platform that
//                differ from the installed release (ResInfoSet entries by
//                path, compared by SHA-256 and size) into the data folder's
//                staging folder: each into a partial file that a later try
//                continues with an HTTP range, checked for size and SHA-256
//                before it is staged; files staged whole earlier are kept;
//   applying     checks the staged release whole and marks it ready: the
//                next start applies it (ReleaseStore::BeginStart);
//   done         up to date, or ready for the next start;
//   failed       with the reason. A failure to reach the server (gone, reset,
//                stalled, an error status) is tried again after
//                `retryPause`, and Retry() tries at once; a refused manifest
//                or file is not tried again until Retry(). The installed
//                release is never touched, so the game runs on offline.
//
// Every step is logged ("Update: ..."), with the bytes and files done.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/update/ReleaseManifest.h"
#include "main/update/ReleaseStore.h"

namespace Engine {
class WebRequest;
}

namespace Tech::Vesk::Update {

enum class UpdatePhase { Checking, Downloading, Applying, Done, Failed };

/// "checking", "downloading", "applying", "done" or "failed".
const char* UpdatePhaseName(UpdatePhase phase);

/// What the update screen shows.
struct UpdateStatus {
    UpdatePhase phase = UpdatePhase::Checking;
    std::int64_t bytesDone = 0;   ///< bytes of the changed files on disk so far
    std::int64_t bytesTotal = 0;  ///< bytes of every changed file (known once checked)
    int filesDone = 0;            ///< changed files staged whole
    int filesTotal = 0;           ///< changed files
    int installedRelease = 0;     ///< the release running now
    int serverRelease = 0;        ///< the server's release, once its manifest is open (0 before)
    bool readyForNextStart = false;  ///< done with a new release that the next start applies
    std::string text;             ///< one line for the screen, as logged

    /// 0..1 of the bytes (1 when there is nothing to download).
    float Fraction() const noexcept;
};

/// Settings of an updater.
struct UpdaterSettings {
    std::string serverUrl;                                  ///< the release's folder, http(s)://host/path
    int triesPerFile = 3;                                   ///< tries of one file, each resuming, before failing
    std::chrono::milliseconds stallTimeout{15'000};         ///< no byte for this long ends a transfer
    std::chrono::milliseconds retryPause{10'000};           ///< pause before a failed check is tried again
};

class Updater {
public:
    /// An updater of `store`'s release from the server of `settings` (an
    /// empty URL: none, and Done at once). Starts on the first Poll.
    Updater(ReleaseStore store, UpdaterSettings settings);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    /// The updater of this run: the store of this run, the server named by
    /// the file "update_server" (FileManager: the data folder's copy first,
    /// then the package's; one http or https URL).
    static std::unique_ptr<Updater> OfThisRun();

    /// Does the work of this frame and returns the status.
    const UpdateStatus& Poll();
    const UpdateStatus& Status() const noexcept { return status_; }
    /// After a failure: checks again at once, keeping the partial files.
    void Retry();

    const UpdaterSettings& Settings() const noexcept { return settings_; }
    ReleaseStore& Store() noexcept { return store_; }

private:
    using Clock = std::chrono::steady_clock;

    void check();
    void download();
    void apply();
    void planDownloads();
    bool startFile();
    void finishFile();
    bool stageIfWhole(const Data::ResInfo& entry, const std::string& part);
    void watchStall();
    void fail(std::string text, bool retry);
    void say(std::string text);
    void endRequest();
    std::string serverManifestFile() const;

    ReleaseStore store_;
    UpdaterSettings settings_;
    UpdateStatus status_;
    bool started_ = false;
    std::optional<ReleaseManifest> server_;
    std::vector<std::shared_ptr<Data::ResInfo>> queue_;  // changed files not yet staged
    std::size_t next_ = 0;                                // index in queue_
    int tries_ = 0;                                       // of queue_[next_]
    std::int64_t stagedBytes_ = 0;                        // bytes of files staged whole
    std::shared_ptr<Engine::WebRequest> request_;
    std::uint64_t lastBytes_ = 0;
    Clock::time_point lastProgress_{};
    bool stalled_ = false;
    bool oversized_ = false;  // the file grew past its size and was stopped
    std::optional<Clock::time_point> retryAt_;
};

} // namespace Tech::Vesk::Update
