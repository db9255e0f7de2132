#pragma once
// The picture `vesk-player --screenshot` writes: the screen as the player
// sees it (every camera, the UI over it), as a PNG file.

#include <string>

namespace Tech::Vesk::PlayerApp {

/// Composes the screen and writes it to `file` as PNG; false with the
/// reason in `error`.
bool WriteScreenshot(const std::string& file, std::string& error);

} // namespace Tech::Vesk::PlayerApp
