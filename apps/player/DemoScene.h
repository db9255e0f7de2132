#pragma once
// `vesk-player --demo`: a small scene made in code, so a run shows a
// picture without any game content: a camera, a board of tiles, a piece
// gliding over it, and a title and a frame counter in a UI canvas.

#include <filesystem>
#include <string>

namespace Tech::Vesk::PlayerApp {

/// Builds the scene in the running player. The texts use the font file
/// `font`; without one (an empty path) they are left out. False, with the
/// reason in `error`, when the font cannot be read.
bool BuildDemoScene(const std::filesystem::path& font, std::string& error);

} // namespace Tech::Vesk::PlayerApp
