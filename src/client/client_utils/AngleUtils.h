#pragma once
// AngleUtils: mathematical angles (radians, counter-clockwise from +x)
// against rotations about the vertical axis (degrees, clockwise from +z, as
// the engine turns objects), in single precision.

#include "client/core/Vectors.h"

namespace Tech::Vesk::Client::Utils {

class AngleUtils {
public:
    AngleUtils() = delete;

    /// atan2(end.z − start.z, end.x − start.x), radians.
    static float P2P2DAngle(Vector3 start, Vector3 end);
    /// (cos(angle)·dis, sin(angle)·dis).
    static Vector2 DisTo2D(float dis, float angle);
    /// angle / (−π) · 180 + 90: radians to a rotation about the vertical axis in degrees.
    static float AngleToYRotation(float angle);
    /// 90 − angle (degrees).
    static float EulerAngleToYRotation(float angle);
    /// (value − 90) / (−180) · π.
    static float YRotationToAngle(float value);
    /// −(value − 90).
    static float YRotationToEulerAngle(float value);
    /// atan2(p2.y − p1.y, p2.x − p1.x), radians.
    static float EulerAngle(Vector2 p1, Vector2 p2);
    /// A negative value plus 360 until it is not; above 360 the remainder
    /// of 360, else as it is: −30 gives 330, 360 stays 360, 725 gives 5.
    /// Infinities and NaN give NaN.
    static float NormalizeEulerAngle(float value);
};

} // namespace Tech::Vesk::Client::Utils
