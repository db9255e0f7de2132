#pragma once
// InputEventBus: routes the dispatcher's pointer gestures to
// InputEventHandler components on scene objects.
//
// Presses, clicks, double clicks and drag starts are hit-tested
// (ExecuteInputEvent): the UI first (only the topmost element under the
// pointer and its parents; nothing behind UI is tried while any UI element
// is there), then the 3D colliders on the main camera's ray through the
// pointer, nearest first, each with its parents, taking handlers the main
// camera sees; only when the ray hit nothing, the 2D colliders under the
// pointer's world position, frontmost renderer first. The first handler
// that takes the gesture wins. A press taken becomes the point target (moves,
// long press and release go to it); a drag start taken becomes the drag
// target (drag moves and the end go to it). Scale and escape are not routed.
//
// The 2D test reads at most ColliderBufferSize colliders under the pointer,
// into one buffer kept for all tests; when that many overlap, the rest are
// not tried, and a warning says so.
//
// Handlers' callbacks are guarded: a failure is logged with the gesture's
// text (below) and the exception's message. A failing press, click, double
// click or drag start counts as taken.
//
// Main thread only, inside the pre-frame beat.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/EventSystem.h"
#include "lite/core/Delegate.h"
#include "lite/core/FacadeContext.h"
#include "lite/msg/MsgData.h"
#include "lite/msg/MsgDispatcher.h"

namespace Engine {
class Collider2D;
class GameObject;
class Renderer;
} // namespace Engine

namespace Tech::Vesk::Client::Input {

class InputEventHandler;

class InputEventBus {
public:
    InputEventBus() = delete;

    /// A veto on candidate handlers: false for a handler's scene object
    /// passes it over.
    using Limiter = Delegate<bool(const std::shared_ptr<Engine::GameObject>&)>;
    /// Offers a gesture to a handler; true when the handler takes it.
    using Executer = Delegate<bool(InputEventHandler&, Msg::MsgData&)>;

    static constexpr int ColliderBufferSize = 256;

    // The texts of failing handler callbacks, each followed by the exception's message.
    static constexpr std::string_view ERR_PointDown = "On point down event error : ";
    static constexpr std::string_view ERR_PointMove = "On point move event error : ";
    static constexpr std::string_view ERR_PointUp = "On point up event error : ";
    static constexpr std::string_view ERR_Click = "On click event error : ";
    static constexpr std::string_view ERR_DoubleClick = "On double click event error : ";
    static constexpr std::string_view ERR_LongPress = "On long press event error : ";
    static constexpr std::string_view ERR_DragStart = "On drag start event error : ";
    static constexpr std::string_view ERR_Drag = "On drag event error : ";
    static constexpr std::string_view ERR_DragEnd = "On drag end event error : ";
    /// A limiter that fails vetoes the handler.
    static constexpr std::string_view ERR_Limiter = "Input event limiter error : ";

    /// Whether the bus routes (default true). Turning it off drops both
    /// targets without their release or drag end; turning it on again
    /// routes from the next message.
    static bool Active();
    static void SetActive(bool active);
    /// Whether the last hit test found a UI element under the pointer.
    static bool IsTouchOnUI();
    static void SetIsTouchOnUI(bool onUI);
    /// The handler that took the current press, or null (also once its
    /// object is destroyed). Setting another one first releases the
    /// current one with LastPointMsg.
    static std::shared_ptr<InputEventHandler> PointTarget();
    static void SetPointTarget(const std::shared_ptr<InputEventHandler>& target);
    /// The handler that took the current drag, or null. Setting another one
    /// first ends the current drag with LastDragMsg.
    static std::shared_ptr<InputEventHandler> DragTarget();
    static void SetDragTarget(const std::shared_ptr<InputEventHandler>& target);

    /// Vetoes for presses, clicks, double clicks and drag starts (default none).
    static const Limiter& PointDownLimiter();
    static void SetPointDownLimiter(Limiter limiter);
    static const Limiter& ClickLimiter();
    static void SetClickLimiter(Limiter limiter);
    static const Limiter& DoubleClickLimiter();
    static void SetDoubleClickLimiter(Limiter limiter);
    static const Limiter& DragLimiter();
    static void SetDragLimiter(Limiter limiter);

    /// The last point-down and drag-start messages (nameless and empty at first).
    static const Msg::MsgData& LastPointMsg();
    static const Msg::MsgData& LastDragMsg();

    /// Releases the point target and ends the drag (with the last messages).
    static void Reset();
    /// Sets the bus up; InputEventHandler calls it when it starts.
    static void RegisterHandler(const std::shared_ptr<InputEventHandler>& handler);

    /// The hit test: the handler that took the gesture in `data` (whose
    /// "scenePos" and "gamePos" it reads), or null.
    static std::shared_ptr<InputEventHandler> ExecuteInputEvent(Msg::MsgData& data, const Executer& executer,
                                                                const Limiter& limiter);
    /// The renderers of the first `len` colliders, back to front.
    static std::vector<std::shared_ptr<Engine::Renderer>> GetRendererList(
        std::span<const std::shared_ptr<Engine::Collider2D>> colliders, int len);
    /// Negative when `a` is drawn behind `b`: by sorting layer, then order,
    /// then along the main camera's custom sort axis or, by default, higher
    /// world y behind lower.
    static int ComparisonRenderer(const std::shared_ptr<Engine::Renderer>& a,
                                  const std::shared_ptr<Engine::Renderer>& b);
    /// The renderer that draws a collider: on its object, else in its
    /// children, else in its parents; null (logged) when there is none.
    static std::shared_ptr<Engine::Renderer> ColliderToRenderer(const std::shared_ptr<Engine::Collider2D>& collider);

    /// Everything the bus holds. Assigning State{} between frames starts it
    /// afresh; it listens to a new dispatcher at its next use.
    struct State {
        static constexpr FacadeInfo Facade{"InputEventBus", FacadeLayer::Client, FacadeThreads::Main};
        std::weak_ptr<Msg::MsgDispatcher> listeningTo;  // the dispatcher its listeners are on
        Limiter pointDownLimiter, clickLimiter, doubleClickLimiter, dragLimiter;
        Msg::MsgData lastPointMsg{""};
        Msg::MsgData lastDragMsg{""};
        bool active = true;
        bool isTouchOnUI = false;
        std::weak_ptr<InputEventHandler> pointTarget;
        std::weak_ptr<InputEventHandler> dragTarget;
        std::vector<std::shared_ptr<Engine::Collider2D>> tempColliders =
            std::vector<std::shared_ptr<Engine::Collider2D>>(ColliderBufferSize);
        // Kept between hit tests so that a test allocates nothing once warm.
        std::vector<Engine::RaycastResult> uiResults;
        std::vector<std::shared_ptr<Engine::Renderer>> renderers;
    };
    static State& state();

private:
    static State& ready();
    static void collectRenderers(std::span<const std::shared_ptr<Engine::Collider2D>> colliders, int len,
                                 std::vector<std::shared_ptr<Engine::Renderer>>& out);

    // The routing of each message.
    static void onPointDown(Msg::MsgData* msg);
    static void onPointMove(Msg::MsgData* msg);
    static void onPointUp(Msg::MsgData* msg);
    static void onLongPress(Msg::MsgData* msg);
    static void onClick(Msg::MsgData* msg);
    static void onDoubleClick(Msg::MsgData* msg);
    static void onDragStart(Msg::MsgData* msg);
    static void onDragMove(Msg::MsgData* msg);
    static void onDragEnd(Msg::MsgData* msg);
    static void pointUp(Msg::MsgData& msg);
    static void dragEnd(Msg::MsgData& msg);
};

} // namespace Tech::Vesk::Client::Input
