#include "client/input/InputEventManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/VeskEngine.h"
#include "client/input/InputFixture.h"
#include "client/input/keyboard/EscapeEvent.h"
#include "client/input/mouse/ButtonEvent.h"
#include "client/input/mouse/ScrollEvent.h"
#include "lite/core/TypeRegistry.h"

namespace Tech::Vesk::Client::Input {
namespace {

using ::testing::ElementsAre;

// A global, because GetOrNewEvent<Noting>() builds its recogniser without arguments and could not
// hand it a place to write. It must point at a live vector whenever a noting recogniser is beaten.
std::vector<std::string>* journal = nullptr;

// The default name makes it constructible without arguments, which GetOrNewEvent needs.
struct Noting : IInputEvent {
    explicit Noting(std::string name = "noting") : name_(std::move(name)) {}
    void Beat() override { journal->push_back(name_); }
    std::string name_;
};

struct Failing : IInputEvent {
    void Beat() override { throw std::runtime_error("boom"); }
};

// Each test gets a new fixture object and so an empty beats_. The pointer is cleared before the
// base class tears down, so it does not outlast the vector.
class InputEventManagerTest : public Testing::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        journal = &beats_;
    }
    void TearDown() override {
        journal = nullptr;
        InputFixture::TearDown();
    }
    std::vector<std::string> beats_;
};

TEST_F(InputEventManagerTest, GetOrNewEventFindsAKindOrAppendsOne) {
    InputEventManager iem;
    auto left = iem.GetOrNewEvent<LeftButtonEvent>();
    EXPECT_EQ(iem.GetOrNewEvent<LeftButtonEvent>(), left);
    auto wheel = iem.GetOrNewEvent<ScrollEvent>();
    EXPECT_EQ(iem.Events().size(), 2u);
    EXPECT_EQ(iem.Events()[1], wheel);

    // By type descriptor: a derived recogniser counts.
    EXPECT_EQ(iem.GetOrNewEvent(Reflection::TypeOf<ButtonEvent>()), left);
    auto escape = iem.GetOrNewEvent(Reflection::TypeOf<EscapeEvent>());
    ASSERT_TRUE(escape);
    EXPECT_TRUE(std::dynamic_pointer_cast<EscapeEvent>(escape));
    EXPECT_EQ(iem.Events().size(), 3u);

    // With the left button gone, nothing in the list matches ButtonEvent any more, so the same
    // request that succeeded above now has to construct one and fails.
    iem.Clear();
    EXPECT_TRUE(iem.Events().empty());
    EXPECT_EQ(iem.GetOrNewEvent(Reflection::TypeOf<ButtonEvent>()), nullptr);
    EXPECT_TRUE(log().Contains(Logger::VeskLogType::Error,
                               "Cannot make input event Tech.Vesk.Client.Input.ButtonEvent: it has no default constructor"));
    EXPECT_EQ(iem.GetOrNewEvent(Reflection::TypeOf<std::string>()), nullptr);
    EXPECT_TRUE(log().ContainsPart(Logger::VeskLogType::Error, ": it is not an IInputEvent"));
    // A failed request returns null and leaves no entry behind.
    EXPECT_TRUE(iem.Events().empty());
}

TEST_F(InputEventManagerTest, BeatsEveryRecogniserInOrderAndGoesOnAfterAFailure) {
    InputEventManager iem;
    iem.Stop();  // beaten by hand here
    // Placed first, so that the note from the second recogniser proves the pass went on after the
    // exception.
    iem.GetOrNewEvent<Failing>();
    iem.GetOrNewEvent<Noting>();
    iem.Beat();
    EXPECT_THAT(beats_, ElementsAre("noting"));
    const auto errors = log().messages(Logger::VeskLogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Only the two ends are compared, because the type sits in an unnamed namespace whose spelling
    // in a type name is not standardised.
    EXPECT_THAT(errors[0], ::testing::StartsWith("Input event Tech.Vesk.Client.Input."));
    EXPECT_THAT(errors[0], ::testing::EndsWith("Failing beat error : boom"));
}

// Appends to the manager's list while the manager is walking it. The flag limits this to the first
// beat.
struct Adding : IInputEvent {
    explicit Adding(InputEventManager& iem) : iem_(iem) {}
    void Beat() override {
        journal->push_back("adding");
        if (!added_) {
            added_ = true;
            iem_.GetOrNewEvent<Noting>();
        }
    }
    InputEventManager& iem_;
    bool added_ = false;
};

// Empties the list from inside its own beat, so the manager lets go of this object while its
// method is still running.
struct Clearing : IInputEvent {
    explicit Clearing(InputEventManager& iem) : iem_(iem) {}
    void Beat() override {
        journal->push_back("clearing");
        iem_.Clear();
    }
    InputEventManager& iem_;
};

TEST_F(InputEventManagerTest, RecognisersAddedDuringAPassRunInItAndAClearEndsIt) {
    InputEventManager iem;
    iem.Stop();
    iem.AddEvent(std::make_shared<Adding>(iem));
    iem.Beat();
    EXPECT_THAT(beats_, ElementsAre("adding", "noting"));

    beats_.clear();
    iem.Clear();
    // The test keeps no pointer of its own, so after this statement only the manager's side holds
    // the recogniser. The noting one behind it must not run once the list is cleared.
    iem.AddEvent(std::make_shared<Clearing>(iem));
    iem.GetOrNewEvent<Noting>();
    iem.Beat();
    EXPECT_THAT(beats_, ElementsAre("clearing")) << "the cleared recogniser lived until its beat ended";
}

TEST_F(InputEventManagerTest, StartedItRunsOnThePreFrameBeat) {
    // A baseline, as the checks need only the difference this manager makes.
    const auto before = VeskEngine::BEAT_BY_PRE_FRAME.Count();
    {
        InputEventManager iem;
        EXPECT_TRUE(iem.IsActive());
        EXPECT_EQ(VeskEngine::BEAT_BY_PRE_FRAME.Count(), before + 1);
        iem.GetOrNewEvent<Noting>();
        StepFrames(2);
        iem.Stop();
        // Stopping twice must do no harm. Two frames before the stop and one after the restart
        // give three notes; the frame in between gives none.
        iem.Stop();
        EXPECT_FALSE(iem.IsActive());
        StepFrames(1);
        iem.Start();
        StepFrames(1);
        EXPECT_THAT(beats_, ElementsAre("noting", "noting", "noting"));
    }
    EXPECT_EQ(VeskEngine::BEAT_BY_PRE_FRAME.Count(), before) << "a manager that is gone leaves the beat";
    StepFrames(1);
    EXPECT_EQ(beats_.size(), 3u);
}

} // namespace
} // namespace Tech::Vesk::Client::Input
