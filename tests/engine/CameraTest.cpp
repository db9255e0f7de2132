/*
 * Checks a camera's arithmetic without drawing anything: conversions between screen, viewport and
 * world, rays, its part of the screen, the choice of the main camera and the layer and sort
 * settings. MakeCamera places a camera at z = -10 unless told otherwise, and the expected points
 * follow from that position, the view's half height and the screen's aspect. In a screen point, z
 * is the distance in front of the camera, not a world coordinate.
 */
#include "engine/Camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "PlayerFixture.h"
#include "engine/Application.h"
#include "engine/GameObject.h"

namespace EngineTests {
namespace {

using Engine::Camera;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Allows less than 0.001 of error on each axis separately and works on whatever type has x, y and
// z.
MATCHER_P(Near, expected, "") {
    return std::abs(arg.x - expected.x) < 1e-3f && std::abs(arg.y - expected.y) < 1e-3f &&
           std::abs(arg.z - expected.z) < 1e-3f;
}

// The default screen is 1080 x 1920: aspect 0.5625.
class CameraTest : public PlayerFixture {
protected:
    std::shared_ptr<Camera> MakeCamera(bool orthographic, Vector3 position = {0, 0, -10}, Vector3 euler = {0, 0, 0}) {
        auto go = GameObject::Create("Main Camera");
        go->transform().setLocalPosition(position);
        go->transform().setLocalEulerAngles(euler);
        auto camera = go->AddComponent<Camera>();
        // Throws because ASSERT macros can't be used in a function that returns a value.
        if (!camera) throw std::logic_error("the camera was not added");
        camera->setOrthographic(orthographic);
        return camera;
    }
};

struct ConversionCase {
    const char* label;
    bool orthographic;
    Vector3 euler;
    Vector3 screen;  // pixels and distance
    Vector3 world;
};

class CameraConversion : public CameraTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(CameraConversion, ScreenToWorldAndBack) {
    const auto& c = GetParam();
    auto camera = MakeCamera(c.orthographic, {0, 0, -10}, c.euler);
    camera->setFieldOfView(90.0f);  // half height = distance
    EXPECT_THAT(camera->ScreenToWorldPoint(c.screen), Near(c.world));
    // At distance 0 a perspective camera maps each pixel to its own position, so the way back has
    // no single answer and is skipped.
    if (c.orthographic || c.screen.z != 0.0f) {
        EXPECT_THAT(camera->WorldToScreenPoint(c.world), Near(c.screen));
    }
}

// The orthographic view is 5 units up and down and 5 x 0.5625 = 2.8125 to the sides. In
// orthoQuarter, 270 of 1080 is halfway from the centre to the left edge, giving -1.40625; 1440 of
// 1920 gives 2.5, and distance 3 gives z = -7. With a 90 degree field the half height equals the
// distance, so perspectiveFar at 20 has its right edge at 20 x 0.5625 = 11.25. The labels become
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraConversion,
    ::testing::Values(
        ConversionCase{"orthoCentre", true, {}, {540, 960, 0}, {0, 0, -10}},
        ConversionCase{"orthoCorner", true, {}, {0, 0, 10}, {-2.8125f, -5, 0}},
        ConversionCase{"orthoTopRight", true, {}, {1080, 1920, 10}, {2.8125f, 5, 0}},
        ConversionCase{"orthoQuarter", true, {}, {270, 1440, 3}, {-1.40625f, 2.5f, -7}},
        ConversionCase{"perspectiveCentre", false, {}, {540, 960, 10}, {0, 0, 0}},
        ConversionCase{"perspectiveCorner", false, {}, {0, 0, 10}, {-5.625f, -10, 0}},
        ConversionCase{"perspectiveAtTheCamera", false, {}, {0, 0, 0}, {0, 0, -10}},
        ConversionCase{"perspectiveFar", false, {}, {1080, 960, 20}, {11.25f, 0, 10}},
        // Turned to look along +X: the screen's right is the world's -Z.
        ConversionCase{"orthoTurned", true, {0, 90, 0}, {1080, 960, 4}, {4, 0, -12.8125f}},
        ConversionCase{"perspectiveTurned", false, {0, 90, 0}, {540, 1920, 2}, {2, 2, -10}}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

TEST_F(CameraTest, RaysStartOnTheNearPlane) {
    auto ortho = MakeCamera(true);
    auto ray = ortho->ScreenPointToRay(Vector2{0, 1920});
    EXPECT_THAT(ray.origin, Near(Vector3{-2.8125f, 5, -9.7f}));
    EXPECT_THAT(ray.direction, Near(Vector3{0, 0, 1}));

    auto perspective = MakeCamera(false, {0, 0, -10});
    perspective->setFieldOfView(90.0f);
    perspective->setNearClipPlane(1.0f);
    ray = perspective->ScreenPointToRay(Vector2{540, 1920});
    // With the near plane at distance 1, the top of the view is 1 unit up. The ray climbs at 45
    // degrees, so sqrt(2) further along it is one more unit up and one more forward.
    EXPECT_THAT(ray.origin, Near(Vector3{0, 1, -9}));
    EXPECT_THAT(ray.direction, Near(Vector3{0, std::sqrt(0.5f), std::sqrt(0.5f)}));
    EXPECT_THAT(ray.GetPoint(std::sqrt(2.0f)), Near(Vector3{0, 2, -8}));

    // The ray's origin now coincides with the camera, so a direction taken from the difference of
    // the two would have no length.
    perspective->setNearClipPlane(0.0f);
    ray = perspective->ScreenPointToRay(Vector2{540, 960});
    EXPECT_THAT(ray.origin, Near(Vector3{0, 0, -10}));
    EXPECT_THAT(ray.direction, Near(Vector3{0, 0, 1})) << "a near plane at the camera still gives a direction";
}

TEST_F(CameraTest, ViewportRectIsTheCamerasPartOfTheScreen) {
    auto camera = MakeCamera(true);
    camera->setRect({0.5f, 0.0f, 0.5f, 0.5f});  // the bottom right quarter
    EXPECT_EQ(camera->pixelRect(), (Engine::Rect{540, 0, 540, 960}));
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5625f);
    // Pixel (810, 480) is the centre of the camera's quarter, not of the screen, and so maps onto
    // the camera's axis.
    EXPECT_THAT(camera->ScreenToWorldPoint({810, 480, 10}), Near(Vector3{0, 0, 0}));
    // The top-left corner of the quarter is viewport (0, 1); the distance passes through
    // unchanged.
    EXPECT_THAT(camera->ScreenToViewportPoint({540, 960, 1}), Near(Vector3{0, 1, 1}));
    EXPECT_THAT(camera->ViewportToScreenPoint({1, 1, 2}), Near(Vector3{1080, 960, 2}));

    Engine::Screen::SetResolution(1920, 1080);  // turned to landscape: the view follows
    EXPECT_FLOAT_EQ(camera->aspect(), 960.0f / 540.0f);
}

TEST_F(CameraTest, MainIsTheFirstActiveAndEnabledCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto first = MakeCamera(true);
    auto second = MakeCamera(false);
    EXPECT_EQ(Camera::main(), first);

    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->setEnabled(true);
    EXPECT_EQ(Camera::main(), first) << "creation order, not the order of enabling";

    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    Engine::DestroyImmediate(second->gameObject());
    // The first camera's object is still inactive here, so destroying the second leaves no
    // candidate.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CullingMaskAndSortSettings) {
    auto camera = MakeCamera(true);
    EXPECT_TRUE(camera->SeesLayer(0));
    EXPECT_TRUE(camera->SeesLayer(31));
    camera->setCullingMask(1 << 5);
    EXPECT_TRUE(camera->SeesLayer(5));
    EXPECT_FALSE(camera->SeesLayer(0));

    EXPECT_EQ(camera->transparencySortMode(), Engine::TransparencySortMode::Default);
    EXPECT_THAT(camera->transparencySortAxis(), Near(Vector3{0, 0, 1}));
    camera->setTransparencySortMode(Engine::TransparencySortMode::CustomAxis);
    camera->setTransparencySortAxis({0, 1, 0});
    EXPECT_EQ(camera->transparencySortMode(), Engine::TransparencySortMode::CustomAxis);
    EXPECT_THAT(camera->transparencySortAxis(), Near(Vector3{0, 1, 0}));

    // Values that are too large are clamped to 179, short of the 180 degrees at which the view's
    // height would be unbounded.
    camera->setFieldOfView(500.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 179.0f);
}

} // namespace
} // namespace EngineTests
