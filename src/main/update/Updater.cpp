/*
 * Checks a server for a newer release, fetches the files that differ and has the store mark the
 * result ready, without blocking the caller's frame. Each Poll runs the step of the current phase:
 * check opens the manifest and planDownloads fills the queue, download moves one file at a time
 * from transfer to staging, and apply hands over to the store. The steps share one request, so
 * startFile, finishFile and fail must leave request_ matching what the next Poll expects. fail
 * ends the phases from anywhere, and Retry leads back to the check.
 */
#include "main/update/Updater.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/WebRequest.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "main/bootstrap/FileManager.h"
#include "main/update/ReleaseFileCheck.h"
#include "main/update/ReleasePath.h"

namespace Tech::Vesk::Update {

using Logger::Log;
using Utils::IOUtils;

namespace {

constexpr std::string_view kServerFile = "update_server";

/// `path` with every byte but letters, digits, "-._~" and "/" as %XX.
std::string urlPath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // The cast keeps bytes above 127 positive: isalnum is undefined for other negative values,
        // and the shift below would give a negative index. A space, 0x20, becomes "%20" from
        // digits 2 and 0.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kDigits[u >> 4];
            out += kDigits[u & 15];
        }
    }
    return out;
}

/// "1 file", "2 files".
std::string files(std::size_t n) { return fmt::format("{0} file{1}", n, n == 1 ? "" : "s"); }

// Strips whitespace at both ends, so a line break after the URL in the server file does not become
// part of it. Text of blanks only comes back empty, which check takes as no server set.
std::string trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    return std::string(first, text.end());
}

} // namespace

const char* UpdatePhaseName(UpdatePhase phase) {
    switch (phase) {
    case UpdatePhase::Checking: return "checking";
    case UpdatePhase::Downloading: return "downloading";
    case UpdatePhase::Applying: return "applying";
    case UpdatePhase::Done: return "done";
    case UpdatePhase::Failed: return "failed";
    }
    return "unknown";
}

float UpdateStatus::Fraction() const noexcept {
    // Guards the division. A total of zero means either not planned yet, shown as 0, or nothing to
    // fetch, shown as 1 once Done. With 50 of 200 bytes the result is 0.25.
    if (bytesTotal <= 0) return phase == UpdatePhase::Done ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)), 0.0f, 1.0f);
}

// Normalizes the settings once, so later code can rely on them: the URL has no trailing slash,
// since requests add their own "/", and a file gets at least one try even when 0 or less is set.
Updater::Updater(ReleaseStore store, UpdaterSettings settings) : store_(std::move(store)), settings_(std::move(settings)) {
    while (!settings_.serverUrl.empty() && settings_.serverUrl.back() == '/') settings_.serverUrl.pop_back();
    settings_.triesPerFile = std::max(1, settings_.triesPerFile);
}

Updater::~Updater() { endRequest(); }

std::unique_ptr<Updater> Updater::OfThisRun() {
    UpdaterSettings settings;
    settings.serverUrl = trimmed(Bootstrap::FileManager::Instance()->ReadAllText(kServerFile));
    return std::make_unique<Updater>(ReleaseStore::OfThisRun(), std::move(settings));
}

std::string Updater::serverManifestFile() const {
    return store_.DataFolder() + std::string(UpdateFolder) + "/server.manifest";
}

// Harmless without a request, so it can be called from any state. The reset matters as much as the
// disposal: download takes a null request_ as the sign to start the next transfer.
void Updater::endRequest() {
    if (request_) request_->Dispose();
    request_.reset();
}

void Updater::say(std::string text) {
    status_.text = std::move(text);
    Log::Info("Update: " + status_.text);
}

// Ends the current attempt from any phase. With retry set, Poll restarts the check once the pause
// is over; otherwise the phase stays Failed until Retry is called.
void Updater::fail(std::string text, bool retry) {
    endRequest();
    status_.phase = UpdatePhase::Failed;
    if (retry) {
        retryAt_ = Clock::now() + settings_.retryPause;
        // Rounds up to whole seconds: 10000 ms gives 10, and 1500 ms gives 2499 / 1000 = 2.
        text += fmt::format("; trying again in {0} s", (settings_.retryPause.count() + 999) / 1000);
    } else {
        retryAt_.reset();
    }
    status_.text = fmt::format("{0}; release {1} goes on", text, status_.installedRelease);
    Log::Error("Update: " + status_.text);
}

// Only a failed updater restarts, so a call during a running transfer changes nothing. Clearing
// started_ makes the next check reset the status and fetch the manifest anew; partial files are
// not deleted here.
void Updater::Retry() {
    if (status_.phase != UpdatePhase::Failed) return;
    retryAt_.reset();
    endRequest();
    status_.phase = UpdatePhase::Checking;
    started_ = false;
}

// Runs one phase step per call. A phase set during a step is acted on by the next Poll, so the
// caller gets to see each change, including the return from Failed to Checking.
const UpdateStatus& Updater::Poll() {
    switch (status_.phase) {
    case UpdatePhase::Checking: check(); break;
    case UpdatePhase::Downloading: download(); break;
    case UpdatePhase::Applying: apply(); break;
    case UpdatePhase::Done: break;
    case UpdatePhase::Failed:
        if (retryAt_ && Clock::now() >= *retryAt_) Retry();
        break;
    }
    return status_;
}

// Measures the time since the byte count last changed, not the length of the whole transfer, so a
// slow but moving download goes on. Both starters reset the count and the clock, so waiting for
// the first byte counts too. stalled_ is kept because the reason given later comes from it rather
// than from the request's error.
void Updater::watchStall() {
    const std::uint64_t bytes = request_->downloadedBytes();
    const auto now = Clock::now();
    if (bytes != lastBytes_) {
        lastBytes_ = bytes;
        lastProgress_ = now;
    } else if (now - lastProgress_ > settings_.stallTimeout) {
        stalled_ = true;
        request_->Abort();
    }
}

// ---- checking ---------------------------------------------------------------

void Updater::check() {
    if (!started_) {
        started_ = true;
        // Clears the numbers of an earlier attempt; the default phase is Checking, so the step
        // goes on as before.
        status_ = UpdateStatus{};
        status_.installedRelease = store_.InstalledRelease();
        if (settings_.serverUrl.empty()) {
            status_.phase = UpdatePhase::Done;
            say(fmt::format("no update server is set ({0}); release {1} runs", kServerFile, status_.installedRelease));
            return;
        }
        if (!settings_.serverUrl.starts_with("http://") && !settings_.serverUrl.starts_with("https://")) {
            fail(fmt::format("the update server '{0}' is not an http or https URL", settings_.serverUrl), false);
            return;
        }
        say(fmt::format("checking {0} for a release newer than {1}", settings_.serverUrl, status_.installedRelease));
        // Into a file, so what a server sends is bounded before it is held.
        IOUtils::CreateDir(store_.DataFolder() + std::string(UpdateFolder));
        request_ = Engine::WebRequest::Get(settings_.serverUrl + "/" + std::string(ReleaseManifest::FileName));
        request_->SetDownloadFile(serverManifestFile(), false);
        request_->SendWebRequest();
        lastBytes_ = 0;
        lastProgress_ = Clock::now();
        stalled_ = false;
    }
    if (!request_->isDone()) {
        // A manifest is small; a server that sends more is not one of ours.
        if (request_->downloadedBytes() > ReleaseManifest::MaxBytes) {
            IOUtils::DeleteFile(serverManifestFile());
            fail("the server's release is refused: the release manifest is larger than 16 MiB", false);
            return;
        }
        watchStall();
        return;
    }
    if (request_->result() != Engine::WebRequestResult::Success) {
        const std::string why = stalled_ ? "it stalled" : request_->error();
        fail(fmt::format("the update server cannot be reached ({0})", why), true);
        return;
    }
    endRequest();
    const std::string file = serverManifestFile();
    // The size is tested again after the transfer, because the test during it runs once per poll
    // and can miss bytes that arrived in between. A negative size counts as unreadable.
    const std::int64_t size = IOUtils::FileSize(file);
    const auto text = size >= 0 && size <= static_cast<std::int64_t>(ReleaseManifest::MaxBytes)
                          ? IOUtils::ReadTextFile(file, false)
                          : std::nullopt;
    // The text is in memory by now, so the file can go whether or not the manifest is accepted.
    IOUtils::DeleteFile(file);
    std::string error;
    server_ = text ? ReleaseManifest::Open(*text, store_.Trusted(), error) : std::nullopt;
    if (!text) error = "the release manifest is larger than 16 MiB or cannot be read";
    if (!server_) {
        fail("the server's release is refused: " + error, false);
        return;
    }
    status_.serverRelease = server_->Release();
    // An equal or lower number ends the check, so the server cannot move an installation back:
    // with release 7 installed, 7 and 6 stop here and 8 goes on.
    if (server_->Release() <= status_.installedRelease) {
        status_.phase = UpdatePhase::Done;
        say(fmt::format("release {0} is up to date (the server has release {1})", status_.installedRelease,
                        server_->Release()));
        return;
    }
    if (store_.IsRefused(server_->Release())) {
        status_.phase = UpdatePhase::Done;
        say(fmt::format("release {0} was refused on an earlier start; release {1} stays", server_->Release(),
                        status_.installedRelease));
        return;
    }
    planDownloads();
}

// Compares the installed files with the manifest's and queues only what is not staged yet. Files
// staged earlier count as done at once: of three changed files with 100, 200 and 300 bytes, the
// second already staged, filesDone is 1, bytesDone 200 of 600, and two files are queued.
void Updater::planDownloads() {
    store_.CleanStaging(*server_);
    const ReleaseChanges changes = CompareReleases(store_.InstalledFiles(), server_->FilesFor(store_.PlatformFolder()));
    status_.filesTotal = static_cast<int>(changes.Changed.size());
    status_.bytesTotal = changes.Bytes;
    status_.filesDone = 0;
    stagedBytes_ = 0;
    queue_.clear();
    for (const auto& res : changes.Changed) {
        // Staged whole by an earlier run: kept.
        if (!ReleaseFileProblem(store_.StagedFile(*res->Name), *res)) {
            ++status_.filesDone;
            stagedBytes_ += res->Size;
        } else {
            queue_.push_back(res);
        }
    }
    status_.bytesDone = stagedBytes_;
    next_ = 0;
    tries_ = 0;
    status_.phase = UpdatePhase::Downloading;
    say(fmt::format("release {0} changes {1} ({2} bytes) of release {3}; {4} to download", server_->Release(),
                    files(status_.filesTotal), status_.bytesTotal, status_.installedRelease, files(queue_.size())));
}

// ---- downloading ------------------------------------------------------------

bool Updater::stageIfWhole(const Data::ResInfo& entry, const std::string& part) {
    if (ReleaseFileProblem(part, entry)) return false;
    const std::string staged = store_.StagedFile(*entry.Name);
    if (!IOUtils::MoveFile(part, staged, true)) return false;
    ++status_.filesDone;
    stagedBytes_ += entry.Size;
    status_.bytesDone = stagedBytes_;
    ++next_;
    tries_ = 0;
    say(fmt::format("downloaded '{0}' ({1} of {2}, {3} of {4} bytes)", *entry.Name, status_.filesDone,
                    files(status_.filesTotal), status_.bytesDone, status_.bytesTotal));
    return true;
}

// Starts the next file's transfer; false when it was already whole on disk.
bool Updater::startFile() {
    const auto& entry = *queue_[next_];
    const std::string part = store_.PartFile(*entry.Id);
    // A partial file of full length may have been completed before a restart, so it is checked
    // first and needs no request. A shorter one is kept and continued.
    const std::int64_t have = IOUtils::FileSize(part);
    if (have >= entry.Size) {
        if (stageIfWhole(entry, part)) return false;
        IOUtils::DeleteFile(part);  // more than the file, or other bytes: start again
    }
    IOUtils::CreateDir(std::filesystem::path(part).parent_path().string());
    request_ = Engine::WebRequest::Get(settings_.serverUrl + "/" + urlPath(*entry.Name));
    request_->SetDownloadFile(part, true);
    request_->SendWebRequest();
    lastBytes_ = 0;
    lastProgress_ = Clock::now();
    stalled_ = false;
    oversized_ = false;
    return true;
}

void Updater::download() {
    // A file that ended is followed by the next at once, not a frame later.
    if (request_ && request_->isDone()) finishFile();
    // finishFile may have failed the update, and then no new transfer may start.
    if (status_.phase != UpdatePhase::Downloading) return;
    if (!request_) {
        // Files found whole on disk advance next_ without a request, so several can pass in one
        // poll. The loop ends with a running request or an exhausted queue; an empty queue goes
        // straight to Applying.
        while (next_ < queue_.size() && !startFile()) {
        }
        if (next_ >= queue_.size()) {
            status_.phase = UpdatePhase::Applying;
            say(fmt::format("checking {0} of release {1}", files(status_.filesTotal), server_->Release()));
            return;
        }
    }
    watchStall();
    const auto onDisk = IOUtils::FileSize(request_->downloadFile());
    // More than the manifest says is never the release's file: stopped before it fills the device.
    if (onDisk > queue_[next_]->Size) {
        oversized_ = true;
        request_->Abort();
    }
    // Counts the running file on top of the staged ones: 200 staged and 50 on disk show 250. The
    // clamp keeps a missing or oversized file from distorting the sum.
    status_.bytesDone = stagedBytes_ + std::clamp<std::int64_t>(onDisk, 0, queue_[next_]->Size);
}

// Decides the fate of an ended transfer: staged, refused, or interrupted. Unless the tries are
// used up, it returns with the phase still Downloading and no request, so download starts the same
// queue entry again.
void Updater::finishFile() {
    const auto& entry = *queue_[next_];
    const std::string part = request_->downloadFile();
    // Everything needed from the request is read before endRequest drops it.
    const auto result = request_->result();
    const std::string why = stalled_ ? "it stalled" : request_->error();
    const long code = request_->responseCode();
    endRequest();
    // Counted before staging, because stageIfWhole sets the count back to 0 for the next file.
    ++tries_;
    // An oversized transfer was aborted, yet it is handled as bad content rather than a connection
    // failure, so its bytes are deleted instead of resumed.
    if (result == Engine::WebRequestResult::Success || oversized_) {
        // Not flushed here: the apply flushes what it puts in place, and checks it first.
        if (stageIfWhole(entry, part)) return;
        const auto problem = oversized_ ? fmt::format("'{0}' is larger than its {1} bytes", *entry.Name, entry.Size)
                                        : ReleaseFileProblem(part, entry).value_or("it cannot be staged");
        IOUtils::DeleteFile(part);  // never resumed: its bytes are not the release's
        Log::Error(fmt::format("Update: the file '{0}' from the server is refused: {1} (try {2} of {3})", *entry.Name,
                               problem, tries_, settings_.triesPerFile));
        if (tries_ >= settings_.triesPerFile)
            fail(fmt::format("the file '{0}' from the server is refused: {1}", *entry.Name, problem), false);
        return;
    }
    // 416: the partial file is longer than what the server has; start it again.
    if (code == 416) IOUtils::DeleteFile(part);
    Log::Warn(fmt::format("Update: downloading '{0}' failed ({1}), try {2} of {3}", *entry.Name, why, tries_,
                          settings_.triesPerFile));
    // An interrupted file keeps its bytes for the next try. Unlike a refused file, running out of
    // tries here schedules an automatic retry.
    if (tries_ >= settings_.triesPerFile)
        fail(fmt::format("the update server cannot be reached ({0})", why), true);
}

// ---- applying ---------------------------------------------------------------

void Updater::apply() {
    // Done with readyForNextStart is reached only if the store accepts the staged release; a
    // refusal waits for Retry.
    if (!store_.MarkReady(*server_)) {
        fail(fmt::format("release {0} cannot be made ready", server_->Release()), false);
        return;
    }
    status_.phase = UpdatePhase::Done;
    status_.readyForNextStart = true;
    status_.bytesDone = status_.bytesTotal;
    say(fmt::format("release {0} is ready and starts next time ({1}, {2} bytes downloaded)", server_->Release(),
                    files(status_.filesTotal), status_.bytesTotal));
}

} // namespace Tech::Vesk::Update
