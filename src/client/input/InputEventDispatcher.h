#pragma once
// InputEventDispatcher: turns the recognisers' gestures into messages on its
// own dispatcher, Msg(), with the pointer's screen position ("scenePos") and
// its world position through the main camera ("gamePos").
//
//   InputEventDispatcher::Msg().AddListener(InputEventDispatcher::MSG_Click,
//                                           MsgListener::Bind<&Board::OnClick>(board));
//
// It is set up at first use: the manager IEM() (started), the dispatcher,
// and the recognisers of the platform: on Win, Mac and in the editor the
// left mouse button and the wheel (a scroll is a scale of its wheel delta);
// elsewhere one finger, the pinch (a scale of the change of the fingers'
// distance in twentieths of the screen's height) and the double tap. The
// escape key everywhere; "Escape@InputEventBus" carries no message.
//
// Without a main camera "gamePos" is the screen position itself (logged once).
//
// Main thread only.

#include <memory>
#include <string_view>

#include "client/core/Vectors.h"
#include "client/input/InputEventManager.h"
#include "lite/core/FacadeContext.h"
#include "lite/msg/MsgDispatcher.h"

namespace Tech::Vesk::Client::Input {

class InputEventDispatcher {
public:
    InputEventDispatcher() = delete;

    static constexpr std::string_view MSG_PointDown = "PointDown@InputEventBus";
    static constexpr std::string_view MSG_PointMove = "PointMove@InputEventBus";
    static constexpr std::string_view MSG_PointUp = "PointUp@InputEventBus";
    static constexpr std::string_view MSG_DragStart = "DragStart@InputEventBus";
    static constexpr std::string_view MSG_Drag = "DragMove@InputEventBus";
    static constexpr std::string_view MSG_DragEnd = "DragEnd@InputEventBus";
    static constexpr std::string_view MSG_Click = "Click@InputEventBus";
    static constexpr std::string_view MSG_DoubleClick = "DoubleClick@InputEventBus";
    static constexpr std::string_view MSG_LongPress = "LongPress@InputEventBus";
    static constexpr std::string_view MSG_Scale = "Scale@InputEventBus";
    static constexpr std::string_view MSG_Escape = "Escape@InputEventBus";
    static constexpr std::string_view STR_ScenePos = "scenePos";
    static constexpr std::string_view STR_GamePos = "gamePos";
    /// The pointer's displacement from the press, in "DragStart@InputEventBus".
    static constexpr std::string_view STR_Offset = "offset";
    /// The scale amount, in "Scale@InputEventBus".
    static constexpr std::string_view STR_Value = "value";

    /// The recognisers' manager.
    static const std::shared_ptr<InputEventManager>& IEM();
    /// The dispatcher of the input messages.
    static Msg::MsgDispatcher& Msg();

    /// Everything the dispatcher holds; empty until first use. Assigning
    /// State{} between frames drops it all (the old manager stops), and the
    /// next use sets the dispatcher up again.
    struct State {
        static constexpr FacadeInfo Facade{"InputEventDispatcher", FacadeLayer::Client, FacadeThreads::Main};
        std::shared_ptr<InputEventManager> iem;
        std::shared_ptr<Msg::MsgDispatcher> msg;
        bool warnedNoCamera = false;
    };
    static State& state();

private:
    static State& ready();
    static Vector2 gamePos(Vector2 screen);
    static void sendPosition(std::string_view name, Vector2 screen);

    static void onPointDown(Vector2 p) { sendPosition(MSG_PointDown, p); }
    static void onPointMove(Vector2 p) { sendPosition(MSG_PointMove, p); }
    static void onPointUp(Vector2 p) { sendPosition(MSG_PointUp, p); }
    static void onDragStart(Vector2 p, Vector2 offset);
    static void onDrag(Vector2 p) { sendPosition(MSG_Drag, p); }
    static void onDragEnd(Vector2 p) { sendPosition(MSG_DragEnd, p); }
    static void onClick(Vector2 p) { sendPosition(MSG_Click, p); }
    static void onDoubleClick(Vector2 p) { sendPosition(MSG_DoubleClick, p); }
    static void onLongPress(Vector2 p) { sendPosition(MSG_LongPress, p); }
    static void onDesktopScale(float delta);
    static void onTouchScale(float pixels);
    static void onEscape();
};

} // namespace Tech::Vesk::Client::Input
