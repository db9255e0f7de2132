#include "engine/internal/LocalRead.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/internal/NetworkRunner.h"

namespace Engine::detail {
namespace {

// Holds plain pointers without owning them; the constructor and destructor of LocalRead keep the
// list accurate.
std::vector<LocalRead*>& reads() {
    static std::vector<LocalRead*> active;
    return active;
}

/// A failure with the result kind it gives the request.
struct Failure {
    WebRequestResult result;
    std::string error;
};

struct Location {
    std::string path;   // the file, or the archive
    std::string entry;  // empty for a plain file
};

Location locate(const std::string& url) {
    std::string_view rest = url;
    // What follows a "?" is a query (a cache-busting parameter, say), not a part of the path.
    rest = rest.substr(0, rest.find('?'));
    bool jar = false;
    if (rest.starts_with("jar:")) {
        jar = true;
        rest.remove_prefix(4);
    }
    if (!rest.starts_with("file://")) throw Failure{WebRequestResult::ConnectionError, "Unsupported URL: " + url};
    rest.remove_prefix(7);
    if (jar) {
        if (const auto bang = rest.find("!/"); bang != std::string_view::npos)
            return {std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
    }
    return {std::string(rest), {}};
}

std::string zipError(zip* archive) { return archive ? zip_strerror(archive) : "unknown error"; }

} // namespace

LocalRead::LocalRead(WebRequest& request) : request_(request) { reads().push_back(this); }

LocalRead::~LocalRead() {
    std::erase(reads(), this);
    // The entry is closed before the archive it reads from. zip_discard then frees the archive
    // without writing anything back.
    if (entry_) zip_fclose(entry_);
    if (archive_) zip_discard(archive_);
    if (file_) std::fclose(file_);
}

void LocalRead::open() {
    opened_ = true;
    const Location at = locate(request_.url());
    if (at.entry.empty()) {
        where_ = "file '" + at.path + "'";
        std::error_code error;
        // Tested first because fopen can succeed on a directory on Linux and fail only when read.
        // The error_code overloads keep filesystem exceptions out, as UpdateAll catches only
        // Failure.
        if (!std::filesystem::is_regular_file(at.path, error))
            throw Failure{WebRequestResult::ConnectionError,
                          "Cannot read " + where_ + ": " + (std::filesystem::exists(at.path, error) ? "not a file" : "no such file")};
        file_ = std::fopen(at.path.c_str(), "rb");
        if (!file_) throw Failure{WebRequestResult::ConnectionError, "Cannot read " + where_ + ": " + std::strerror(errno)};
        size_ = static_cast<uint64_t>(std::filesystem::file_size(at.path, error));
    } else {
        where_ = "entry '" + at.entry + "' of '" + at.path + "'";
        int code = 0;
        archive_ = zip_open(at.path.c_str(), ZIP_RDONLY, &code);
        if (!archive_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw Failure{WebRequestResult::ConnectionError, "Cannot open archive '" + at.path + "': " + text};
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_, at.entry.c_str(), 0, &stat) != 0)
            throw Failure{WebRequestResult::ConnectionError, "No " + where_};
        // An archive may not state the size; 0 then stands for unknown, and step raises the total
        // as bytes arrive.
        size_ = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entry_ = zip_fopen(archive_, at.entry.c_str(), 0);
        if (!entry_) throw Failure{WebRequestResult::ConnectionError, "Cannot open " + where_ + ": " + zipError(archive_)};
    }
    TransferAccess::setProgress(request_, 0, size_);
}

LocalRead::Step LocalRead::step() {
    if (!opened_) open();
    static std::vector<char> slice(kSliceBytes);  // main thread only
    std::size_t got = 0;
    if (file_) {
        got = std::fread(slice.data(), 1, slice.size(), file_);
        // A short read means either the end of the file or an error, and only ferror tells which.
        if (got < slice.size() && std::ferror(file_))
            throw Failure{WebRequestResult::ConnectionError, "Cannot read " + where_ + ": " + std::strerror(errno)};
    } else {
        const zip_int64_t n = zip_fread(entry_, slice.data(), slice.size());
        if (n < 0) throw Failure{WebRequestResult::DataProcessingError, "Cannot read " + where_ + ": " + zip_file_strerror(entry_)};
        got = static_cast<std::size_t>(n);
    }
    if (got > 0) {
        TransferAccess::appendBody(request_, slice.data(), got);
        read_ += got;
        // The total never falls below what was read: with an unknown size, 1000 bytes read are
        // reported as 1000 of 1000.
        TransferAccess::setProgress(request_, read_, std::max(size_, read_));
        // A full slice asks for another step. When the length is an exact multiple of the slice,
        // that step gets 0 bytes and ends the read.
        if (got == slice.size()) return Step::More;
    }
    if (entry_) {
        // A damaged entry shows itself here, when its checksum is tested.
        const int closed = zip_fclose(entry_);
        // Cleared before the throw, so the destructor does not close the entry a second time.
        entry_ = nullptr;
        if (closed != 0) throw Failure{WebRequestResult::DataProcessingError, "Cannot read " + where_ + ": its data does not match its checksum"};
    }
    return Step::Done;
}

void LocalRead::UpdateAll() {
    // A snapshot: completing a request may start or end others.
    const std::vector<LocalRead*> pending = reads();
    for (LocalRead* read : pending) {
        // An earlier completion in this pass may have destroyed this read, so its pointer is
        // looked up in the live list before it is followed.
        if (std::find(reads().begin(), reads().end(), read) == reads().end()) continue;
        try {
            if (read->step() == Step::More) continue;
            TransferAccess::finish(read->request_, WebRequestResult::Success, {});  // destroys the read
        } catch (const Failure& failure) {
            // The Failure holds its own text, so the message does not depend on the read staying
            // alive.
            TransferAccess::finish(read->request_, failure.result, failure.error);
        }
    }
}

int LocalRead::Running() { return static_cast<int>(reads().size()); }

// The loop ends because each Abort takes its read off the list. Going by the list's current end,
// not an iterator, stays valid while it shrinks.
void LocalRead::AbortAll() {
    while (!reads().empty()) reads().back()->request_.Abort();  // destroys the read
}

} // namespace Engine::detail
