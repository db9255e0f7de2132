#pragma once
// UIUtils: UI rectangles measured in their canvas, conversions between the
// screen, canvases and rectangles, pointer-over-UI tests, and colours as
// hexadecimal text. Main thread only. A null canvas or object gives a
// neutral value ((0, 0), an empty rectangle, false, null).

#include <memory>
#include <string>
#include <string_view>

#include "client/core/Vectors.h"
#include "engine/Canvas.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Rect.h"

namespace Tech::Vesk::Client::Utils {

class UIUtils {
public:
    UIUtils() = delete;
    using GO = std::shared_ptr<Engine::GameObject>;

    /// The rectangle of `t` in the coordinates of `canvas`: its
    /// pixel-adjusted local rectangle moved by where the screen's origin
    /// falls in `t` and in the canvas (through the camera on the canvas's
    /// own object, none for an overlay). When `recursive`, the union with
    /// the same of every child whose own active flag is set, depth first.
    static Engine::Rect GetCanvasRect(const std::shared_ptr<Engine::Canvas>& canvas, const GO& t, bool recursive);
    /// The pixel-adjusted rectangle of the canvas's own UI rectangle.
    static Engine::Rect GetCanvasRect(const std::shared_ptr<Engine::Canvas>& canvas);
    /// The mouse position in the canvas's local coordinates, through its
    /// world camera; (0, 0) when the conversion fails.
    static Vector2 GetMouseCanvasPos(const std::shared_ptr<Engine::Canvas>& canvas);
    /// A screen position in the local coordinates of `t` (of the canvas's own
    /// rectangle without `t`), through the canvas's world camera; (0, 0)
    /// when the conversion fails.
    static Vector2 ScreenPosToUIPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t);
    static Vector2 ScreenPosToUIPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos);
    /// `pos` plus (LocalToCanvasPos) or minus (CanvasToLocalPos) the world x
    /// and y of `t` and of each UI rectangle above it below the canvas, each
    /// divided by the canvas transform's local scale.
    static Vector2 LocalToCanvasPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t);
    static Vector2 CanvasToLocalPos(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t);
    /// The canvas on `go` when it is a root canvas, else the first root
    /// canvas on `go` or above it; null when there is none.
    static std::shared_ptr<Engine::Canvas> GetRootCanvas(const GO& go);
    /// value · 2.54 / the screen's dots per inch (0 for a screen without them).
    static float ScreenPixels2Cm(float value);
    /// Whether a UI element lies under screen position `pos` for the mouse
    /// (pointer id −1); false without a current event system.
    static bool IsPointerOverUIObject(Vector2 pos);
    /// The same, against the graphic raycaster of `canvas` only (false when
    /// it has none).
    static bool IsPointerOverUIObject(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 screenPosition);
    /// Red, green, blue and alpha times 255, rounded half to even and held
    /// to 0..255, as eight upper-case hexadecimal digits RRGGBBAA.
    static std::string ColorToHex(const Engine::Color& color);
    /// The colour of the first eight hexadecimal digits RRGGBBAA of `hex`;
    /// throws std::invalid_argument, naming the text, when they are not there.
    static Engine::Color HexToColor(std::string_view hex);

private:
    static Engine::Rect canvasRectOf(const Engine::Canvas& canvas, const Engine::GameObject& t);
    static void addCanvasRect(const Engine::Canvas& canvas, const Engine::GameObject& node, Engine::Rect& into);
    static Vector2 walkToCanvas(const std::shared_ptr<Engine::Canvas>& canvas, Vector2 pos, const GO& t, float sign);
};

} // namespace Tech::Vesk::Client::Utils
