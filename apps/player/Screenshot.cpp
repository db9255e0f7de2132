/*
 * Captures the screen as a texture, encodes it to PNG bytes in memory and passes them to IOUtils
 * to write; a missing capture or a failed write returns false with a text.
 */
#include "Screenshot.h"

#include "engine/Rendering.h"
#include "lite/data/utils/IOUtils.h"

namespace Tech::Vesk::PlayerApp {

bool WriteScreenshot(const std::string& file, std::string& error) {
    const auto picture = Engine::ScreenCapture::CaptureScreenshotAsTexture();
    if (!picture) {
        error = "the screen has no size";
        return false;
    }
    const auto png = picture->EncodeToPNG();
    if (!Tech::Vesk::Utils::IOUtils::WriteFile(file, png)) {
        error = "the file cannot be written (the log says why)";
        return false;
    }
    return true;
}

} // namespace Tech::Vesk::PlayerApp
