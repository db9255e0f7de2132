/*
 * Finds the UI elements under a screen point and orders them by what is drawn on top. RaycastAll
 * hands over to RaycastCanvases, which lays out the canvases, walks the object tree of each
 * eligible root canvas with a CanvasWalk and gathers the hits of all of them in one list. That
 * list is sorted by the above function and stripped down to plain results. Separately, OnEnable
 * and OnDisable keep a shared set of event systems from which current picks, and pointer-over
 * queries are answered by the input module on the same object.
 */
#include "engine/EventSystem.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Layers.h"
#include "engine/RectTransformUtility.h"
#include "engine/StandaloneInputModule.h"
#include "engine/internal/CanvasSet.h"
#include "engine/internal/ComponentSet.h"

namespace Engine {
namespace {

// A function-local static is built on first use, so the set exists whenever the first OnEnable
// runs. It holds raw pointers, so OnDisable has to take each one out again.
detail::ComponentSet<EventSystem>& enabledSystems() {
    static detail::ComponentSet<EventSystem> systems;
    return systems;
}

// A hit with what orders it among the others.
struct Hit {
    RaycastResult result;
    bool overlay = true;
    float cameraDepth = 0.0f;
    int sortingLayer = 0;
    int sortingOrder = 0;
    float planeDistance = 0.0f;
    int canvasId = 0;
};

// Whether `a` is drawn above `b` (see Canvas.h for the order).
bool above(const Hit& a, const Hit& b) {
    // Canvas-wide keys matter only between different canvases; two hits on one canvas go straight
    // to their drawing depth. For example, a canvas on a camera of depth 1 with sorting order 0
    // beats one on a camera of depth 0 with sorting order 10, because camera depth is compared
    // first.
    if (a.canvasId != b.canvasId) {
        if (a.overlay != b.overlay) return a.overlay;
        if (!a.overlay) {
            if (a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
            if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
        }
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (!a.overlay && a.planeDistance != b.planeDistance) return a.planeDistance < b.planeDistance;
        // The id breaks remaining ties, so hits of two equally sorted canvases don't interleave.
        return a.canvasId > b.canvasId;
    }
    return a.result.depth > b.result.depth;
}

// State of one canvas's walk. It borrows the pointer, the canvas and the hit list by reference, so
// it must not outlive the loop pass that makes it.
struct CanvasWalk {
    const PointerEventData& pointer;
    const std::shared_ptr<Canvas>& canvas;
    const Camera* camera;
    Hit base;
    std::vector<Hit>& hits;
    int depth = 0;

    void visit(const GameObject& node) {
        if (!node.activeInHierarchy()) return;
        // A nested canvas that is switched off hides what it holds.
        if (auto nested = node.GetComponent<Canvas>(); nested && nested != canvas && !nested->enabled()) return;
        if (auto graphic = node.GetComponent<Graphic>(); graphic && graphic->isActiveAndEnabled()) {
            // The counter advances for each enabled graphic, raycast target or not, so depth stays
            // a drawing position. With a panel, a non-target image and a button in that order, the
            // button gets 2.
            const int drawn = depth++;
            if (graphic->raycastTarget() && (!camera || camera->SeesLayer(node.layer()))) test(node, drawn);
        }
        // Children come after their parent, so they get higher depths and sort above it.
        for (int i = 0; i < node.childCount(); ++i) visit(*node.GetChild(i));
    }

    void test(const GameObject& node, int drawn) {
        Vector2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(node, pointer.position, camera, local) ||
            !RectTransformUtility::GetRect(node).Contains(local))
            return;
        Hit hit = base;
        hit.result.gameObject = std::static_pointer_cast<GameObject>(std::const_pointer_cast<Object>(node.shared_from_this()));
        hit.result.canvas = canvas;
        hit.result.depth = drawn;
        hit.result.screenPosition = pointer.position;
        hit.result.worldPosition = node.transform().TransformPoint({local.x, local.y, 0.0f});
        if (camera)
            if (auto eye = camera->gameObject())
                hit.result.distance = Vector3::Distance(eye->transform().position(), hit.result.worldPosition);
        hits.push_back(std::move(hit));
    }
};

} // namespace

std::shared_ptr<EventSystem> EventSystem::current() {
    for (EventSystem* system : enabledSystems().items())
        if (system->isActiveAndEnabled())
            return std::static_pointer_cast<EventSystem>(system->shared_from_this());
    return nullptr;
}

void EventSystem::OnEnable() { enabledSystems().add(this); }
void EventSystem::OnDisable() { enabledSystems().remove(this); }

void EventSystem::RaycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results) const {
    detail::RaycastCanvases(pointer, results, nullptr);
}

void detail::RaycastCanvases(const PointerEventData& pointer, std::vector<RaycastResult>& results, const Canvas* only) {
    results.clear();
    Canvas::ForceUpdateCanvases();
    std::vector<Hit> hits;
    for (Canvas* raw : detail::enabledCanvases().items()) {
        // Nested canvases are skipped because the walk of their root reaches their elements.
        if (!raw->isActiveAndEnabled() || !raw->isRootCanvas() || (only && raw != only)) continue;
        auto canvas = std::static_pointer_cast<Canvas>(raw->shared_from_this());
        const auto camera = canvas->renderCamera();
        if (camera && !camera->isActiveAndEnabled()) continue;
        // A cheap rejection before the tree is walked.
        if (!canvas->pixelRect().Contains(pointer.position)) continue;
        Hit base;
        base.overlay = camera == nullptr;
        base.cameraDepth = camera ? camera->depth() : 0.0f;
        base.sortingLayer = SortingLayer::GetLayerValueFromID(canvas->sortingLayerID());
        base.sortingOrder = canvas->sortingOrder();
        base.planeDistance = canvas->planeDistance();
        base.canvasId = canvas->instanceId();
        CanvasWalk walk{pointer, canvas, camera.get(), base, hits};
        walk.visit(*canvas->gameObject());
    }
    std::stable_sort(hits.begin(), hits.end(), above);
    results.reserve(hits.size());
    for (auto& hit : hits) results.push_back(std::move(hit.result));
}

std::shared_ptr<StandaloneInputModule> EventSystem::currentInputModule() const {
    auto object = gameObject();
    return object ? object->GetComponent<StandaloneInputModule>() : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto module = currentInputModule();
    return module && module->PointerEnter(pointerId) != nullptr;
}

} // namespace Engine
