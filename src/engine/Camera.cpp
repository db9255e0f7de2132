#include "engine/Camera.h"

#include "engine/Object.h"

namespace Engine {

std::shared_ptr<Camera> Camera::main() {
    for (auto& camera : Object::FindObjectsOfType<Camera>(false))
        if (camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

} // namespace Engine
