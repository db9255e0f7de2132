#include "engine/internal/LocalRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/internal/NetworkRunner.h"

namespace Engine::detail {
namespace {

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

} // namespace

LocalRead::LocalRead(WebRequest& request) : request_(request) { reads().push_back(this); }

LocalRead::~LocalRead() {
    std::erase(reads(), this);
    if (file_) std::fclose(file_);
}

void LocalRead::open() {
    opened_ = true;
    const Location at = locate(request_.url());
    if (at.entry.empty()) {
        where_ = "file '" + at.path + "'";
        std::error_code error;
        if (!std::filesystem::is_regular_file(at.path, error))
            throw Failure{WebRequestResult::ConnectionError,
                          "Cannot read " + where_ + ": " + (std::filesystem::exists(at.path, error) ? "not a file" : "no such file")};
        file_ = std::fopen(at.path.c_str(), "rb");
        if (!file_) throw Failure{WebRequestResult::ConnectionError, "Cannot read " + where_ + ": " + std::strerror(errno)};
        size_ = static_cast<uint64_t>(std::filesystem::file_size(at.path, error));
    } else {
        where_ = "entry '" + at.entry + "' of '" + at.path + "'";
        std::string error;
        archive_ = ZipReader::Open(at.path, error);
        if (!archive_) throw Failure{WebRequestResult::ConnectionError, "Cannot open archive '" + at.path + "': " + error};
        if (!archive_->Contains(at.entry)) throw Failure{WebRequestResult::ConnectionError, "No " + where_};
        entry_ = archive_->OpenEntry(at.entry, error);
        if (!entry_) throw Failure{WebRequestResult::ConnectionError, "Cannot open " + where_ + ": " + error};
        size_ = entry_->size();
    }
    TransferAccess::setProgress(request_, 0, size_);
}

LocalRead::Step LocalRead::step() {
    if (!opened_) open();
    static std::vector<uint8_t> slice(kSliceBytes);  // main thread only
    std::size_t got = 0;
    if (file_) {
        got = std::fread(slice.data(), 1, slice.size(), file_);
        if (got < slice.size() && std::ferror(file_))
            throw Failure{WebRequestResult::ConnectionError, "Cannot read " + where_ + ": " + std::strerror(errno)};
    } else {
        std::string error;
        const auto n = entry_->Read(slice, error);
        if (!n) throw Failure{WebRequestResult::DataProcessingError, "Cannot read " + where_ + ": " + error};
        got = *n;
    }
    if (got > 0) {
        if (!TransferAccess::appendBody(request_, reinterpret_cast<const char*>(slice.data()), got))
            throw Failure{WebRequestResult::DataProcessingError, "Cannot keep what was read from " + where_};
        read_ += got;
        TransferAccess::setProgress(request_, read_, std::max(size_, read_));
    }
    return got == slice.size() ? Step::More : Step::Done;
}

void LocalRead::UpdateAll() {
    // A snapshot: completing a request may start or end others.
    const std::vector<LocalRead*> pending = reads();
    for (LocalRead* read : pending) {
        if (std::find(reads().begin(), reads().end(), read) == reads().end()) continue;
        try {
            if (read->step() == Step::More) continue;
            TransferAccess::finish(read->request_, WebRequestResult::Success, {});  // destroys the read
        } catch (const Failure& failure) {
            TransferAccess::finish(read->request_, failure.result, failure.error);
        }
    }
}

int LocalRead::Running() { return static_cast<int>(reads().size()); }

void LocalRead::AbortAll() {
    while (!reads().empty()) reads().back()->request_.Abort();  // destroys the read
}

} // namespace Engine::detail
