#pragma once
// What the update screen shows: its sprites (background, progress frame and
// bar, from the "update" bundle's template) through a camera of its own,
// and over them a title and the progress in per cent, drawn in the "font"
// bundle's "title" font. UpdateView owns one and hands it its progress
// each frame; the screen only draws, it decides nothing.

#include <memory>
#include <string>

namespace Engine {
class Font;
class GameObject;
class Text;
} // namespace Engine

namespace Game {

class UpdateScreen {
public:
    /// World units from the screen's centre to its top edge: the template's
    /// background is 19.2 units high at 100 pixels a unit.
    static constexpr float kHalfHeight = 9.6f;

    /// Builds the camera and the texts as children of `view`, the update
    /// screen's object. Without a font (null) the texts are left out.
    UpdateScreen(const std::shared_ptr<Engine::GameObject>& view, const std::string& title,
                 std::shared_ptr<Engine::Font> font);

    /// Shows `progress` (0..1, clamped): the bar's length and the per cent text.
    void Show(float progress);

private:
    std::weak_ptr<Engine::GameObject> bar_;
    std::weak_ptr<Engine::Text> percent_;
    int shownPercent_ = -1;
};

} // namespace Game
