#include "engine/Graphic.h"

#include "engine/GameObject.h"

namespace Engine {

// A UI element always has a rectangle.
void Graphic::Awake() {
    if (auto object = gameObject()) object->AddRectTransform();
}

} // namespace Engine
