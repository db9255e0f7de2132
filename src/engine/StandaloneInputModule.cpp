/*
 * Rebuilds, at each Update, the list of what lies under the mouse and each touch, which
 * PointerEnter then searches by pointer id.
 */
#include "engine/StandaloneInputModule.h"

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/internal/Alive.h"

namespace Engine {

std::shared_ptr<GameObject> StandaloneInputModule::PointerEnter(int pointerId) const {
    for (const auto& [id, object] : over_)
        if (id == pointerId) {
            auto found = object.lock();
            // The element may have been destroyed since the look, so it is checked again here.
            return detail::alive(found) ? found : nullptr;
        }
    return nullptr;
}

void StandaloneInputModule::Update() {
    // Cleared before the early return, so a missing or disabled event system leaves no stale hits.
    over_.clear();
    auto object = gameObject();
    auto system = object ? object->GetComponent<EventSystem>() : nullptr;
    if (!system || !system->isActiveAndEnabled()) return;
    std::vector<RaycastResult> results;
    auto look = [&](int pointerId, Vector2 position) {
        system->RaycastAll({pointerId, position}, results);
        // A pointer that hits nothing gets no entry.
        if (!results.empty()) over_.emplace_back(pointerId, results.front().gameObject);
    };
    if (Input::mousePresent()) {
        const Vector3 mouse = Input::mousePosition();
        look(-1, {mouse.x, mouse.y});
    }
    for (int i = 0; i < Input::touchCount(); ++i) look(Input::GetTouch(i).fingerId, Input::GetTouch(i).position);
}

} // namespace Engine
