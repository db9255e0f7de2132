/*
 * Routes gesture messages from the input dispatcher to handlers on scene objects. Point down,
 * click, double click and drag start each run a hit test over UI, 3D and 2D objects and offer the
 * gesture until a handler takes it. The takers of a point down and a drag start are remembered
 * weakly in shared state, and the later move, long press, up, drag and end messages go straight to
 * them. The public accessors go through ready(), which attaches the routes to the current
 * dispatcher, and while the bus is inactive the routes drop what they receive.
 */
#include "client/input/InputEventBus.h"

#include <algorithm>
#include <limits>

#include "client/client_utils/EngineExtension.h"
#include "client/core/IsAlive.h"
#include "client/input/InputEventDispatcher.h"
#include "client/input/InputEventHandler.h"
#include "client/msg/VeskLiteExtension.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/Renderer.h"
#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Input {

using Logger::Log;
using Msg::MsgData;
using Msg::VeskLiteExtension;
using GO = std::shared_ptr<Engine::GameObject>;

namespace {

// Call it from inside a catch block: the exception comes from std::current_exception, which is
// null elsewhere.
void logFailure(std::string_view text) {
    auto ex = std::current_exception();
    Log::Error(std::string(text) + ExceptionMessage(ex), ex);
}

// An unset callback counts as a refusal, so the search goes on to the next handler; otherwise the
// callback's own result decides.
template <class Callback>
bool offer(const Callback& callback, MsgData& msg, std::string_view errorText) {
    if (!callback) return false;
    try {
        return callback(msg);
    } catch (...) {
        logFailure(errorText);
        return true;  // it failed taking the gesture: the search stops here
    }
}

bool doPointDown(InputEventHandler& h, MsgData& m) { return offer(h.OnPointDown, m, InputEventBus::ERR_PointDown); }
bool doClick(InputEventHandler& h, MsgData& m) { return offer(h.OnClick, m, InputEventBus::ERR_Click); }
bool doDoubleClick(InputEventHandler& h, MsgData& m) {
    return offer(h.OnDoubleClick, m, InputEventBus::ERR_DoubleClick);
}
bool doDragStart(InputEventHandler& h, MsgData& m) { return offer(h.OnDragStart, m, InputEventBus::ERR_DragStart); }

// Serves a target that was chosen earlier, so there is no result to give back. An exception ends
// here in the log, which lets pointUp and dragEnd go on to clear their target.
void tell(const InputEventHandler::Following& callback, MsgData& msg, std::string_view errorText) {
    if (!callback) return;
    try {
        callback(msg);
    } catch (...) {
        logFailure(errorText);
    }
}

// A successful lock is not enough, because a shared pointer can still be held after the engine has
// destroyed the handler or its object; both are checked.
std::shared_ptr<InputEventHandler> alive(const std::weak_ptr<InputEventHandler>& target) {
    auto handler = target.lock();
    if (!IsAlive(handler)) return nullptr;
    auto object = handler->gameObject();
    return IsAlive(object) ? handler : nullptr;
}

// Without a limiter each object passes. A limiter that throws refuses the object, and walkUp then
// moves on to its parent.
bool allowed(const InputEventBus::Limiter& limiter, const GO& object) {
    if (!limiter) return true;
    try {
        return limiter(object);
    } catch (...) {
        logFailure(InputEventBus::ERR_Limiter);
        return false;
    }
}

// Walks from `object` up through its parents and offers the gesture to each
// handler there; `visible` also asks the main camera to see it.
std::shared_ptr<InputEventHandler> walkUp(GO object, MsgData& data, const InputEventBus::Executer& executer,
                                          const InputEventBus::Limiter& limiter, bool visible) {
    // A handler that is out of view, refused by the limiter or unwilling does not end the walk. If
    // a button has only OnClick and its parent panel has OnDragStart, a drag that begins on the
    // button passes it and is offered to the panel.
    for (; object; object = object->parent()) {
        auto handler = object->GetComponent<InputEventHandler>();
        if (!handler) continue;
        if (visible && !Utils::EngineExtension::IsVisibleInMainCamera(object)) continue;
        if (!allowed(limiter, object)) continue;
        if (executer(*handler, data)) return handler;
    }
    return nullptr;
}

// Runs `route` on the message, or on an empty one of that name for a
// name-only send, so the getters report what is missing.
template <class Route>
void withMessage(MsgData* msg, std::string_view name, Route&& route) {
    if (msg) {
        route(*msg);
        return;
    }
    // This message lives only until the route returns, so a route that needs it later has to copy
    // it, as onPointDown and onDragStart do.
    MsgData empty{std::string(name)};
    route(empty);
}

// Subtracts in long long so that the sign survives: 2147483647 - (-1) is 2147483648, which is
// clamped to 2147483647, where int arithmetic would overflow.
int clampedDifference(long long a, long long b) {
    return static_cast<int>(std::clamp(a - b, static_cast<long long>(std::numeric_limits<int>::min()),
                                       static_cast<long long>(std::numeric_limits<int>::max())));
}

} // namespace

// State ---------------------------------------------------------------------

InputEventBus::State& InputEventBus::state() {
    return FacadeContext<State>::Get();
}

InputEventBus::State& InputEventBus::ready() {
    State& s = state();
    const auto& msg = InputEventDispatcher::state().msg;
    // The routes are attached once per dispatcher. A repeat call returns here, so no listener is
    // added twice, while a dispatcher that was replaced no longer matches and gets the full set.
    if (msg && s.listeningTo.lock() == msg) return s;
    Msg::MsgDispatcher& dispatcher = InputEventDispatcher::Msg();  // sets the dispatcher up
    using D = InputEventDispatcher;
    using L = Msg::MsgListener;
    dispatcher.AddListener(D::MSG_Click, L::Bind<&onClick>());
    dispatcher.AddListener(D::MSG_DoubleClick, L::Bind<&onDoubleClick>());
    dispatcher.AddListener(D::MSG_LongPress, L::Bind<&onLongPress>());
    dispatcher.AddListener(D::MSG_PointDown, L::Bind<&onPointDown>());
    dispatcher.AddListener(D::MSG_PointMove, L::Bind<&onPointMove>());
    dispatcher.AddListener(D::MSG_PointUp, L::Bind<&onPointUp>());
    dispatcher.AddListener(D::MSG_DragStart, L::Bind<&onDragStart>());
    dispatcher.AddListener(D::MSG_Drag, L::Bind<&onDragMove>());
    dispatcher.AddListener(D::MSG_DragEnd, L::Bind<&onDragEnd>());
    // Read after Msg(), since there may have been no dispatcher before that call.
    s.listeningTo = InputEventDispatcher::state().msg;
    return s;
}

bool InputEventBus::Active() { return ready().active; }

void InputEventBus::SetActive(bool active) {
    State& s = ready();
    if (s.active == active) return;
    s.active = active;
    if (!active) Reset();  // inactive already: the targets go without callbacks
}

bool InputEventBus::IsTouchOnUI() { return ready().isTouchOnUI; }
void InputEventBus::SetIsTouchOnUI(bool onUI) { ready().isTouchOnUI = onUI; }

std::shared_ptr<InputEventHandler> InputEventBus::PointTarget() { return alive(ready().pointTarget); }

void InputEventBus::SetPointTarget(const std::shared_ptr<InputEventHandler>& target) {
    State& s = ready();
    // An expired target locks to null, so clearing it stops here.
    if (s.pointTarget.lock() == target) return;
    // No release message exists at this point, so the displaced target gets its OnPointUp with the
    // message stored by the last point down.
    if (alive(s.pointTarget)) pointUp(s.lastPointMsg);
    // pointUp has already dropped the old target when the bus is active. When it is inactive,
    // pointUp returns early and this assignment is what clears it, which SetActive(false) relies
    // on.
    s.pointTarget = target;
}

std::shared_ptr<InputEventHandler> InputEventBus::DragTarget() { return alive(ready().dragTarget); }

void InputEventBus::SetDragTarget(const std::shared_ptr<InputEventHandler>& target) {
    State& s = ready();
    // If the handler that holds the drag also takes the next drag start, the call ends here and it
    // gets no OnDragEnd in between.
    if (s.dragTarget.lock() == target) return;
    if (alive(s.dragTarget)) dragEnd(s.lastDragMsg);
    s.dragTarget = target;
}

const InputEventBus::Limiter& InputEventBus::PointDownLimiter() { return ready().pointDownLimiter; }
void InputEventBus::SetPointDownLimiter(Limiter limiter) { ready().pointDownLimiter = std::move(limiter); }
const InputEventBus::Limiter& InputEventBus::ClickLimiter() { return ready().clickLimiter; }
void InputEventBus::SetClickLimiter(Limiter limiter) { ready().clickLimiter = std::move(limiter); }
const InputEventBus::Limiter& InputEventBus::DoubleClickLimiter() { return ready().doubleClickLimiter; }
void InputEventBus::SetDoubleClickLimiter(Limiter limiter) { ready().doubleClickLimiter = std::move(limiter); }
const InputEventBus::Limiter& InputEventBus::DragLimiter() { return ready().dragLimiter; }
void InputEventBus::SetDragLimiter(Limiter limiter) { ready().dragLimiter = std::move(limiter); }

const MsgData& InputEventBus::LastPointMsg() { return ready().lastPointMsg; }
const MsgData& InputEventBus::LastDragMsg() { return ready().lastDragMsg; }

// Goes through the setters so that, while the bus is active, live targets hear OnPointUp and
// OnDragEnd before they are forgotten.
void InputEventBus::Reset() {
    SetPointTarget(nullptr);
    SetDragTarget(nullptr);
}

// The handler is not stored, because the hit test finds handlers through GetComponent on the
// objects it meets. The call only makes sure that the bus is listening.
void InputEventBus::RegisterHandler(const std::shared_ptr<InputEventHandler>& /*handler*/) { ready(); }

// Hit test ------------------------------------------------------------------

std::shared_ptr<InputEventHandler> InputEventBus::ExecuteInputEvent(MsgData& data, const Executer& executer,
                                                                    const Limiter& limiter) {
    // The stages run in a fixed order, and a hit on the UI or on a 3D collider ends the test even
    // when no handler takes the gesture. A UI panel without handlers therefore blocks a 2D piece
    // beneath it.
    State& s = ready();
    const Vector2 scenePos = VeskLiteExtension::GetVector2(data, InputEventDispatcher::STR_ScenePos);

    // 1-2. The UI: only the topmost element, with its parents.
    s.uiResults.clear();
    if (auto events = Engine::EventSystem::current()) events->RaycastAll({-1, scenePos}, s.uiResults);
    // Each hit test rewrites the flag, including a value given through SetIsTouchOnUI. Without a
    // current event system the list stays empty and the flag becomes false.
    s.isTouchOnUI = !s.uiResults.empty();
    if (s.isTouchOnUI) {
        // Copied out first, because clearing the list destroys the element that holds it.
        GO top = s.uiResults.front().gameObject;
        s.uiResults.clear();  // the walk may run game code that raycasts again
        return walkUp(std::move(top), data, executer, limiter, false);
    }

    // 3-4. 3D colliders on the main camera's ray; any hit ends the test.
    if (auto camera = Engine::Camera::main()) {
        const auto hits = Engine::Physics::RaycastAll(camera->ScreenPointToRay(scenePos));
        // Only this stage asks walkUp for visibility, so a handler whose object the main camera
        // does not see is passed over even though the ray met its collider.
        for (const auto& hit : hits)
            if (auto handler = walkUp(hit.gameObject(), data, executer, limiter, true)) return handler;
        if (!hits.empty()) return nullptr;
    }

    // 5. 2D colliders under the world position, frontmost renderer first.
    const Vector2 gamePos = VeskLiteExtension::GetVector2(data, InputEventDispatcher::STR_GamePos);
    auto& buffer = s.tempColliders;
    const int count = Engine::Physics2D::OverlapPointNonAlloc(gamePos, buffer);
    if (count == ColliderBufferSize)
        Log::Warn("Input hit test: " + std::to_string(ColliderBufferSize) + " 2D colliders lie under " +
                  gamePos.ToString() + ", as many as the buffer holds; any more there are not tried");
    if (count == 0) return nullptr;
    // Moved out of the shared state because the walk below runs game code, which may start another
    // hit test. That test then fills a vector of its own and leaves this loop's iterators valid.
    std::vector<std::shared_ptr<Engine::Renderer>> renderers = std::move(s.renderers);
    collectRenderers(buffer, count, renderers);
    std::fill(buffer.begin(), buffer.begin() + count, nullptr);  // hold no collider past the test
    std::shared_ptr<InputEventHandler> taken;
    // The list is sorted back to front, so reading it from the end tries the frontmost renderer
    // first. Unlike in the UI and 3D stages, a front object that declines leaves the ones behind
    // it their turn.
    for (auto it = renderers.rbegin(); it != renderers.rend() && !taken; ++it)
        taken = walkUp((*it)->gameObject(), data, executer, limiter, false);
    renderers.clear();
    // Only the allocated storage goes back for reuse; the clear before it keeps renderers from
    // being held between tests.
    s.renderers = std::move(renderers);
    return taken;
}

void InputEventBus::collectRenderers(std::span<const std::shared_ptr<Engine::Collider2D>> colliders, int len,
                                     std::vector<std::shared_ptr<Engine::Renderer>>& out) {
    out.clear();
    // Bounds the count on both sides: a len of -1 gives 0, and a len of 10 with four colliders
    // gives 4.
    const auto n = std::min(static_cast<std::size_t>(std::max(len, 0)), colliders.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto renderer = ColliderToRenderer(colliders[i])) out.push_back(std::move(renderer));
    // The stable sort keeps tied renderers in collider order, so a reader that starts from the
    // back, as the hit test does, meets the later of them first.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return ComparisonRenderer(a, b) < 0; });
}

std::vector<std::shared_ptr<Engine::Renderer>> InputEventBus::GetRendererList(
    std::span<const std::shared_ptr<Engine::Collider2D>> colliders, int len) {
    std::vector<std::shared_ptr<Engine::Renderer>> out;
    collectRenderers(colliders, len, out);
    return out;
}

// A negative result puts `a` behind `b`. The sorting layer decides first, then the order within
// it, then the position: on one layer, orders 5 and 3 give 2, so `a` is in front.
int InputEventBus::ComparisonRenderer(const std::shared_ptr<Engine::Renderer>& a,
                                      const std::shared_ptr<Engine::Renderer>& b) {
    if (a == b) return 0;
    if (!IsAlive(a)) return -1;
    if (!IsAlive(b)) return 1;
    // The layers' values are compared rather than their ids, since an id only identifies a layer
    // and says nothing about its place in the drawing order.
    const int layerA = Engine::SortingLayer::GetLayerValueFromID(a->sortingLayerID());
    const int layerB = Engine::SortingLayer::GetLayerValueFromID(b->sortingLayerID());
    if (layerA != layerB) return clampedDifference(layerA, layerB);
    if (a->sortingOrder() != b->sortingOrder()) return clampedDifference(a->sortingOrder(), b->sortingOrder());
    const auto objectA = a->gameObject();
    const auto objectB = b->gameObject();
    const Vector3 posA = objectA ? objectA->transform().position() : Vector3{};
    const Vector3 posB = objectB ? objectB->transform().position() : Vector3{};
    float keyA = posA.y;
    float keyB = posB.y;
    if (auto camera = Engine::Camera::main();
        camera && camera->transparencySortMode() == Engine::TransparencySortMode::CustomAxis) {
        // With the axis (0, 1, 0.5), a at (0, 2, 0) has key 2 and b at (0, 1, 4) has key 3, so b
        // is behind and the result is 1; y alone would have given -1.
        keyA = Vector3::Dot(posA, camera->transparencySortAxis());
        keyB = Vector3::Dot(posB, camera->transparencySortAxis());
    }
    // Farther along the axis (higher, by default) is behind.
    return keyA > keyB ? -1 : (keyA < keyB ? 1 : 0);
}

std::shared_ptr<Engine::Renderer> InputEventBus::ColliderToRenderer(const std::shared_ptr<Engine::Collider2D>& collider) {
    auto object = IsAlive(collider) ? collider->gameObject() : nullptr;
    if (!object) {
        Log::Error("Collider is empty");
        return nullptr;
    }
    // The renderer found here sets both the place in the drawing order and the object where walkUp
    // starts. From a child's renderer, the walk can still reach the collider's object on its way
    // up.
    if (auto own = object->GetComponent<Engine::Renderer>()) return own;
    if (auto child = object->GetComponentInChildren<Engine::Renderer>()) return child;
    if (auto parent = object->GetComponentInParent<Engine::Renderer>()) return parent;
    Log::Error("Cannot find Renderer on " + collider->name());
    return nullptr;
}

// Routing -------------------------------------------------------------------

void InputEventBus::onPointDown(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_PointDown, [](MsgData& data) {
        State& s = state();
        // Copied because the message may be withMessage's temporary, while SetPointTarget and
        // Reset may need it later for OnPointUp. If no handler takes the press, the target becomes
        // null and the moves that follow reach nobody.
        s.lastPointMsg = data;
        // Stored directly: an earlier target is replaced without being told.
        s.pointTarget = ExecuteInputEvent(data, Executer::Bind<&doPointDown>(), s.pointDownLimiter);
    });
}

void InputEventBus::onPointMove(MsgData* msg) {
    if (!state().active) return;
    // No new hit test is made: the handler that took the press keeps receiving moves after the
    // pointer has left its object.
    if (auto target = alive(state().pointTarget))
        withMessage(msg, InputEventDispatcher::MSG_PointMove,
                    [&](MsgData& data) { tell(target->OnPointMove, data, ERR_PointMove); });
}

void InputEventBus::onPointUp(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_PointUp, [](MsgData& data) { pointUp(data); });
}

// Shared by a real release and by SetPointTarget. The target is dropped after the callback, so
// PointTarget still returns it during OnPointUp.
void InputEventBus::pointUp(MsgData& msg) {
    State& s = state();
    if (!s.active) return;
    if (auto target = alive(s.pointTarget)) tell(target->OnPointUp, msg, ERR_PointUp);
    s.pointTarget.reset();
}

void InputEventBus::onLongPress(MsgData* msg) {
    if (!state().active) return;
    // The target stays set, so the moves and the release after a long press still reach it.
    if (auto target = alive(state().pointTarget))
        withMessage(msg, InputEventDispatcher::MSG_LongPress,
                    [&](MsgData& data) { tell(target->OnLongPress, data, ERR_LongPress); });
}

void InputEventBus::onClick(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_Click, [](MsgData& data) {
        // A click runs its own hit test and its taker is not remembered, so it may go to a
        // different handler than the one that took the press.
        ExecuteInputEvent(data, Executer::Bind<&doClick>(), state().clickLimiter);
    });
}

void InputEventBus::onDoubleClick(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_DoubleClick, [](MsgData& data) {
        ExecuteInputEvent(data, Executer::Bind<&doDoubleClick>(), state().doubleClickLimiter);
    });
}

void InputEventBus::onDragStart(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_DragStart, [](MsgData& data) {
        // Stored before the new target is set: a target it displaces ends
        // its drag with this message.
        state().lastDragMsg = data;
        // The hit test runs before the setter, so the new handler's OnDragStart comes before the
        // old target's OnDragEnd. When nobody takes the drag, null is set, which ends the old one
        // as well.
        SetDragTarget(ExecuteInputEvent(data, Executer::Bind<&doDragStart>(), state().dragLimiter));
    });
}

void InputEventBus::onDragMove(MsgData* msg) {
    if (!state().active) return;
    // lastDragMsg is not updated here, so an end forced by SetDragTarget or Reset carries a drag
    // start message, not the latest move.
    if (auto target = alive(state().dragTarget))
        withMessage(msg, InputEventDispatcher::MSG_Drag, [&](MsgData& data) { tell(target->OnDrag, data, ERR_Drag); });
}

void InputEventBus::onDragEnd(MsgData* msg) {
    if (!state().active) return;
    withMessage(msg, InputEventDispatcher::MSG_DragEnd, [](MsgData& data) { dragEnd(data); });
}

void InputEventBus::dragEnd(MsgData& msg) {
    State& s = state();
    if (!s.active) return;
    // A target whose object has been destroyed gets no callback but is still forgotten by the
    // reset that follows.
    if (auto target = alive(s.dragTarget)) tell(target->OnDragEnd, msg, ERR_DragEnd);
    s.dragTarget.reset();
}

} // namespace Tech::Vesk::Client::Input
