#pragma once
// ZipArchive: an open zip archive, handed to the editing callbacks of
// ZipUtils::Create and to the entry operations of ZipUtils. It is opened and
// closed by ZipUtils only; changes reach the underlying bytes or file when
// ZipUtils closes it after the callback.

#include <memory>

namespace Tech::Vesk::Utils {

class ZipUtils;

/// One open archive, in read or update mode. Use it from one thread at a time.
class ZipArchive {
public:
    /// Read: entries can be listed, found and read. Update: they can also be
    /// created, written and deleted.
    enum class Mode { Read, Update };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// The mode the archive was opened in.
    Mode GetMode() const noexcept;

    /// The open library handle and the bytes of entries written since opening.
    struct Impl;

private:
    friend class ZipUtils;
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace Tech::Vesk::Utils
