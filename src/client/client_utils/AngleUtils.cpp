#include "client/client_utils/AngleUtils.h"

#include <cmath>
#include <limits>

namespace Tech::Vesk::Client::Utils {
namespace {
constexpr float kPi = 3.1415927f;
}

float AngleUtils::P2P2DAngle(Vector3 start, Vector3 end) { return std::atan2(end.z - start.z, end.x - start.x); }

Vector2 AngleUtils::DisTo2D(float dis, float angle) { return {std::cos(angle) * dis, std::sin(angle) * dis}; }

float AngleUtils::AngleToYRotation(float angle) { return angle / -kPi * 180.0f + 90.0f; }

float AngleUtils::EulerAngleToYRotation(float angle) { return 90.0f - angle; }

float AngleUtils::YRotationToAngle(float value) { return (value - 90.0f) / -180.0f * kPi; }

float AngleUtils::YRotationToEulerAngle(float value) { return -(value - 90.0f); }

float AngleUtils::EulerAngle(Vector2 p1, Vector2 p2) { return std::atan2(p2.y - p1.y, p2.x - p1.x); }

float AngleUtils::NormalizeEulerAngle(float value) {
    if (!std::isfinite(value)) return std::numeric_limits<float>::quiet_NaN();
    // Adding 360 one turn at a time would never end for a value of -1e30
    // (the sum rounds back to it): take whole turns off at once first.
    if (value < -360.0f * 64.0f) value = std::fmod(value, 360.0f);
    while (value < 0) value += 360.0f;
    return value > 360.0f ? std::fmod(value, 360.0f) : value;
}

} // namespace Tech::Vesk::Client::Utils
