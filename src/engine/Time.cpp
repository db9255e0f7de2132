/*
 * Answers questions about frame time from one Clock that the whole process shares. Nothing here
 * advances it: the getters read its fields and setTimeScale writes only the scale. deltaTime picks
 * the fixed step while inFixedStep is set, so the same game code works in both kinds of update.
 */
#include "engine/Time.h"

#include <cmath>
#include <stdexcept>

#include "engine/internal/Runners.h"

namespace Engine {

namespace detail {
Clock& clock() {
    static Clock state;
    return state;
}
} // namespace detail

float Time::deltaTime() {
    const auto& c = detail::clock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return detail::clock().unscaledDeltaTime; }
float Time::timeScale() { return detail::clock().timeScale; }

void Time::setTimeScale(float scale) {
    // Zero passes; the negated comparison turns away NaN along with negatives, and isfinite adds
    // infinity.
    if (!(scale >= 0.0f) || !std::isfinite(scale))
        throw std::invalid_argument("time scale must be finite and >= 0");
    detail::clock().timeScale = scale;
}

double Time::time() { return detail::clock().time; }
double Time::realtimeSinceStartup() { return detail::clock().realtime; }
unsigned Time::frameCount() { return detail::clock().frameCount; }
float Time::fixedDeltaTime() { return detail::clock().fixedDeltaTime; }
float Time::maximumDeltaTime() { return detail::clock().maximumDeltaTime; }
bool Time::inFixedTimeStep() { return detail::clock().inFixedStep; }

} // namespace Engine
