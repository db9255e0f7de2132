#pragma once
// The UI event system: which UI elements lie under a pointer.
//
// RaycastAll tests every raycast target (engine/Graphic.h) of every enabled
// root canvas that is active in the scene (engine/Canvas.h): a target is hit
// when it is enabled, active, on a layer its canvas's camera sees, and its
// rectangle holds the pointer's screen position. A canvas whose camera is
// disabled shows nothing and is hit nowhere. The results come topmost
// first, in the canvases' drawing order.
//
// The start-up sequence puts an EventSystem and a StandaloneInputModule
// (engine/StandaloneInputModule.h) on one scene object.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Vectors.h"

namespace Engine {

class Canvas;
class GameObject;
class StandaloneInputModule;

/// A pointer to raycast for.
struct PointerEventData {
    int pointerId = -1;  ///< -1 the mouse, else a finger id
    Vector2 position;    ///< screen pixels
};

/// One UI element under a pointer.
struct RaycastResult {
    std::shared_ptr<GameObject> gameObject;  ///< the raycast target's object
    std::shared_ptr<Canvas> canvas;          ///< its root canvas
    int depth = 0;             ///< drawing position in the canvas, later above
    float distance = 0.0f;     ///< from the canvas's camera, 0 for overlays
    Vector2 screenPosition;    ///< the pointer's position
    Vector3 worldPosition;     ///< where the pointer meets the element
};

class EventSystem : public Component {
public:
    /// The first enabled event system that is active in the scene, in
    /// creation order; null when there is none.
    static std::shared_ptr<EventSystem> current();

    /// Replaces `results` with every UI element under the pointer, topmost
    /// first (see the file comment); lays the canvases out first.
    void RaycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results) const;

    /// Whether the pointer was over a UI element when this object's input
    /// module last looked (once a frame); false without a module.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    /// The StandaloneInputModule on the same object, or null.
    std::shared_ptr<StandaloneInputModule> currentInputModule() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
