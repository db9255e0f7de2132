/*
 * Turns the object by advancing a stored angle instead of reading the transform back, so rotations
 * set elsewhere are overwritten each frame; a 0.02 s frame adds 2 degrees.
 */
#include "client/client_utils/Rotate.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Tech::Vesk::Client::Utils {

void Rotate::Start() {
    if (auto object = gameObject()) angle = object->transform().eulerAngles();
}

void Rotate::Update() {
    auto object = gameObject();
    if (!object) return;
    angle.y += Engine::Time::deltaTime() * 100.0f;
    object->transform().setEulerAngles(angle);
}

} // namespace Tech::Vesk::Client::Utils
