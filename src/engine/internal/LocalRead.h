#pragma once
// The transfer of one "file://" or "jar:file://...!/..." request: a local
// file, or one entry of a zip archive, read a slice per frame so that a
// large file never stalls one. Not part of the public interface.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/WebRequest.h"

struct zip;
struct zip_file;

namespace Engine::detail {

class LocalRead {
public:
    /// Bytes read per request and frame.
    static constexpr std::size_t kSliceBytes = 1 << 20;

    /// Registers the read; the file is opened in the next pass.
    explicit LocalRead(WebRequest& request);
    ~LocalRead();
    LocalRead(const LocalRead&) = delete;
    LocalRead& operator=(const LocalRead&) = delete;

    /// Advances every read by one slice and completes those that ended.
    static void UpdateAll();
    static int Running();
    /// Aborts every read (completing its request).
    static void AbortAll();

private:
    enum class Step { More, Done };
    /// Opens on the first call, then reads one slice; throws Failure.
    Step step();
    void open();

    WebRequest& request_;
    bool opened_ = false;
    std::FILE* file_ = nullptr;
    zip* archive_ = nullptr;
    zip_file* entry_ = nullptr;
    std::string where_;  // the path, or "entry 'e' of 'archive'", for error texts
    uint64_t size_ = 0;
    uint64_t read_ = 0;
};

} // namespace Engine::detail
