#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main/bootstrap/StartupFixture.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"

namespace Tech::Vesk::Testing {
namespace {

// Where the update screen draws its bar on the default 1080 x 1920 screen:
// 776 pixels from x = 152, on the row 600 pixels below the centre.
constexpr int kBarLeft = 152, kBarWidth = 776, kBarRow = 360;

class UpdateViewTest : public StartupFixture {
protected:
    std::shared_ptr<Engine::Texture2D> screen() { return Engine::ScreenCapture::CaptureScreenshotAsTexture(); }

    // Pixels of the bar's row that show the bar's green (the frame inside is dark).
    static int barPixels(const Engine::Texture2D& shot) {
        int count = 0;
        for (int x = kBarLeft; x < kBarLeft + kBarWidth; ++x)
            if (shot.GetPixel(x, kBarRow).g > 180) ++count;
        return count;
    }
    std::string textOf(const std::string& path) {
        auto go = Engine::GameObject::Find(path);
        auto text = go ? go->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
};

TEST_F(UpdateViewTest, ShowsTheTitleAndABarThatFillsWithTheProgress) {
    // Frame 1 shows the screen; the view's own frames follow, 1/60 s each of the 1 s fill.
    RunStartup(1 + 15);
    auto early = screen();
    ASSERT_NE(early, nullptr);
    StepFrames(30);
    auto later = screen();
    ASSERT_NE(later, nullptr);

    EXPECT_EQ(textOf("UpdateView/UpdateCanvas/Title"), "Checking for updates");
    EXPECT_NEAR(barPixels(*early), kBarWidth / 4, 3);
    EXPECT_NEAR(barPixels(*later), kBarWidth * 3 / 4, 3);
    EXPECT_EQ(textOf("UpdateView/UpdateCanvas/Percent"), "75%");

    // The title is drawn in white over the dark background.
    int white = 0;
    for (int x = 100; x < 980; ++x)
        for (int y = 1080; y < 1160; ++y) {
            const auto p = later->GetPixel(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 2000);
}

} // namespace
} // namespace Tech::Vesk::Testing
