#pragma once
// Rotate: spins its scene object about the vertical axis at 100 degrees a
// second of scaled time, from the Euler angles it had before its first frame.

#include "client/core/Vectors.h"
#include "engine/Component.h"

namespace Tech::Vesk::Client::Utils {

class Rotate : public Engine::Component {
public:
    /// The object's Euler angles in degrees as the component last set them.
    Vector3 angle;

protected:
    void Start() override;
    void Update() override;
};

} // namespace Tech::Vesk::Client::Utils
