/*
 * Binds the recognisers' callbacks to static functions that send messages on one shared
 * dispatcher. IEM() and Msg() both go through ready(), which builds the manager, the dispatcher
 * and the bindings on first use and returns the same state afterwards. From then on a gesture runs
 * from the manager's beat into its callback, through gamePos() when it carries a pointer position,
 * and out through SendMsg.
 */
#include "client/input/InputEventDispatcher.h"

#include "client/core/VeskEngine.h"
#include "client/input/keyboard/EscapeEvent.h"
#include "client/input/mobile/DoubleClickEvent.h"
#include "client/input/mobile/ScaleEvent.h"
#include "client/input/mobile/SinglePointEvent.h"
#include "client/input/mouse/ButtonEvent.h"
#include "client/input/mouse/ScrollEvent.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Input {

using Logger::Log;
using Position = Delegate<void(Vector2)>;

InputEventDispatcher::State& InputEventDispatcher::state() {
    return FacadeContext<State>::Get();
}

InputEventDispatcher::State& InputEventDispatcher::ready() {
    State& s = state();
    // A filled iem marks the whole set-up as done, so msg has to be filled in the same pass: Msg()
    // dereferences it unchecked.
    if (s.iem) return s;
    s.iem = std::make_shared<InputEventManager>();
    s.msg = std::make_shared<Msg::MsgDispatcher>();
    auto& iem = *s.iem;
    if (VeskEngine::IsWin() || VeskEngine::IsMac() || VeskEngine::InEditor()) {
        auto button = iem.GetOrNewEvent<LeftButtonEvent>();
        button->OnPointDown = Position::Bind<&onPointDown>();
        button->OnPointMove = Position::Bind<&onPointMove>();
        button->OnPointUp = Position::Bind<&onPointUp>();
        button->OnDragStart = Delegate<void(Vector2, Vector2)>::Bind<&onDragStart>();
        button->OnDrag = Position::Bind<&onDrag>();
        button->OnDragEnd = Position::Bind<&onDragEnd>();
        button->OnClick = Position::Bind<&onClick>();
        button->OnDoubleClick = Position::Bind<&onDoubleClick>();
        button->OnLongPress = Position::Bind<&onLongPress>();
        iem.GetOrNewEvent<ScrollEvent>()->OnScroll = Delegate<void(float)>::Bind<&onDesktopScale>();
    } else {
        auto finger = iem.GetOrNewEvent<SinglePointEvent>();
        finger->OnPointDown = Position::Bind<&onPointDown>();
        finger->OnPointMove = Position::Bind<&onPointMove>();
        finger->OnPointUp = Position::Bind<&onPointUp>();
        finger->OnDragStart = Delegate<void(Vector2, Vector2)>::Bind<&onDragStart>();
        finger->OnDrag = Position::Bind<&onDrag>();
        finger->OnDragEnd = Position::Bind<&onDragEnd>();
        finger->OnClick = Position::Bind<&onClick>();
        finger->OnLongPress = Position::Bind<&onLongPress>();
        iem.GetOrNewEvent<ScaleEvent>()->OnScale = Delegate<void(float)>::Bind<&onTouchScale>();
        // The finger gets no double click binding above, unlike the mouse button, so a separate
        // recogniser reports it.
        iem.GetOrNewEvent<DoubleClickEvent>()->OnDoubleClick = Position::Bind<&onDoubleClick>();
    }
    iem.GetOrNewEvent<EscapeEvent>()->OnEscape = Delegate<void()>::Bind<&onEscape>();
    return s;
}

const std::shared_ptr<InputEventManager>& InputEventDispatcher::IEM() { return ready().iem; }

Msg::MsgDispatcher& InputEventDispatcher::Msg() { return *ready().msg; }

Vector2 InputEventDispatcher::gamePos(Vector2 screen) {
    if (auto camera = Engine::Camera::main()) {
        const Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        return {world.x, world.y};
    }
    State& s = state();
    if (!s.warnedNoCamera) {
        // The flag lives in State, so assigning State{} lets the warning appear once more.
        s.warnedNoCamera = true;
        Log::Warn("There is no main camera: the input messages carry the screen position as gamePos");
    }
    return screen;
}

void InputEventDispatcher::sendPosition(std::string_view name, Vector2 screen) {
    // The world position is worked out at each send, so a camera that moves between press and
    // release can give one screen point two values.
    Msg().SendMsg(name, STR_ScenePos, screen, STR_GamePos, gamePos(screen));
}

void InputEventDispatcher::onDragStart(Vector2 p, Vector2 offset) {
    // The offset goes out as the recogniser gave it, without passing through gamePos().
    Msg().SendMsg(MSG_DragStart, STR_ScenePos, p, STR_GamePos, gamePos(p), STR_Offset, offset);
}

void InputEventDispatcher::onDesktopScale(float delta) { Msg().SendMsg(MSG_Scale, STR_Value, delta); }

void InputEventDispatcher::onTouchScale(float pixels) {
    // Dividing by a twentieth of the height makes the value relative to the screen: at height 1080
    // the unit is 54, so 108 pixels send 2. A height of 0 sends 0 instead of dividing by zero.
    const float unit = static_cast<float>(Engine::Screen::height()) / 20.0f;
    Msg().SendMsg(MSG_Scale, STR_Value, unit > 0.0f ? pixels / unit : 0.0f);
}

void InputEventDispatcher::onEscape() { Msg().SendMsg(MSG_Escape); }

} // namespace Tech::Vesk::Client::Input
