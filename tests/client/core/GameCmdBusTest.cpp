/*
 * Tests a bus that keeps a separate queue of commands for each target and runs the commands of one
 * target in order. GameCmdBus::Execute starts a command at once when its target is idle and polls
 * its IsEnd in the same call; later polls come from a pass in each frame. StepCmd writes its name
 * and start frame to the shared log, which makes the order and timing visible. The final tests fix
 * where the command pass sits among the engine's other frame work and what happens when a queue is
 * refilled during a pass.
 */
#include "client/core/GameCmdBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/EngineFixture.h"
#include "common/VeskEngineFixture.h"
#include "client/core/FrameBus.h"
#include "client/core/OnFrameProxy.h"
#include "client/core/VeskEngine.h"

namespace Tech::Vesk::Client {
namespace {

struct Piece {
    std::string name;
};

// A command that lasts a given number of polls and records its start frame.
class StepCmd : public IGameCmd {
public:
    // The log is held as a plain pointer, so it must live longer than the command. The fixture's
    // member serves all commands of a test.
    StepCmd(std::shared_ptr<Piece> target, std::string name, int polls, std::vector<std::string>* log)
        : target_(std::move(target)), name_(std::move(name)), polls_(polls), log_(log) {}

    std::shared_ptr<void> Target() const override { return target_; }
    void Execute() override {
        // Logged before the throw, so a command that fails to start still leaves its entry.
        log_->push_back(name_ + "@" + std::to_string(VeskEngine::FrameCount()));
        if (failExecute) throw std::runtime_error("cannot start");
    }
    bool IsEnd() override {
        if (failIsEnd) throw std::runtime_error("cannot tell");
        // Answers false polls_ times and then true. With 2 the answers are false, false, true;
        // with 0 the command ends at its first poll.
        return polls_-- <= 0;
    }
    std::string ToString() const override { return "StepCmd(" + name_ + ")"; }

    bool failExecute = false;
    bool failIsEnd = false;

private:
    std::shared_ptr<Piece> target_;
    std::string name_;
    int polls_;
    std::vector<std::string>* log_;
};

class GameCmdBusTest : public Testing::VeskEngineFixture {
protected:
    std::shared_ptr<StepCmd> cmd(const std::shared_ptr<Piece>& target, std::string name, int polls) {
        return std::make_shared<StepCmd>(target, std::move(name), polls, &log);
    }
    std::vector<std::string> log;
    std::shared_ptr<Piece> a = std::make_shared<Piece>(Piece{"a"});
    std::shared_ptr<Piece> b = std::make_shared<Piece>(Piece{"b"});
};

TEST_F(GameCmdBusTest, CommandsOfOneTargetRunOneAfterAnother) {
    // The first poll happens inside this call and the second in frame 1; the third, in frame 2,
    // ends the command.
    GameCmdBus::Execute(cmd(a, "first", 2));  // asked twice more before it ends
    GameCmdBus::Execute(cmd(a, "second", 0));
    GameCmdBus::Execute(cmd(a, "third", 0));
    EXPECT_EQ(log, (std::vector<std::string>{"first@0"})) << "an idle target starts inside Execute";
    StepFrames(1);
    EXPECT_EQ(log.size(), 1u);
    StepFrames(1);
    // Commands that end at their first poll do not cost a frame each: second starts and ends in
    // frame 2, and third follows in the same pass.
    EXPECT_EQ(log, (std::vector<std::string>{"first@0", "second@2", "third@2"}));
}

TEST_F(GameCmdBusTest, TargetsProgressIndependently) {
    GameCmdBus::Execute(cmd(a, "a1", 1));
    GameCmdBus::Execute(cmd(a, "a2", 0));
    // Target a is still busy with a1, yet b1 and b2 both start in frame 0, because b has its own
    // queue.
    GameCmdBus::Execute(cmd(b, "b1", 0));
    GameCmdBus::Execute(cmd(b, "b2", 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a1@0", "b1@0", "b2@0"}));
    StepFrames(1);
    EXPECT_EQ(log.back(), "a2@1");
}

TEST_F(GameCmdBusTest, CountCurrentAndClear) {
    auto first = cmd(a, "first", 5);
    GameCmdBus::Execute(first);
    GameCmdBus::Execute(cmd(a, "second", 0));
    GameCmdBus::Execute(cmd(a, "third", 0));
    // The running command is included: one running and two waiting make 3.
    EXPECT_EQ(GameCmdBus::CmdCount(a), 3);
    EXPECT_EQ(GameCmdBus::GetCurrentCmd(a), first);
    // Clear drops the waiting commands and leaves the running one to finish, so the count falls to
    // 1 and not to 0.
    GameCmdBus::Clear(a);
    EXPECT_EQ(GameCmdBus::CmdCount(a), 1);
    EXPECT_EQ(GameCmdBus::CmdCount(b), 0);
    EXPECT_EQ(GameCmdBus::CmdCount(nullptr), 0);
    EXPECT_EQ(GameCmdBus::GetCurrentCmd(b), nullptr);

    GameCmdBus::Execute(cmd(b, "b1", 5));
    GameCmdBus::Execute(cmd(b, "b2", 0));
    GameCmdBus::Execute(cmd(a, "again", 0));
    // Each target has one running and one waiting command at this point, and ClearAll keeps the
    // running one of each.
    GameCmdBus::ClearAll();
    EXPECT_EQ(GameCmdBus::CmdCount(a), 1);
    EXPECT_EQ(GameCmdBus::CmdCount(b), 1);
}

TEST_F(GameCmdBusTest, AFailingExecuteFinishesThatCommandAndTheNextStarts) {
    auto failing = cmd(a, "broken", 3);
    failing->failExecute = true;
    // Holds the target for one frame so that the broken command is started by the frame pass and
    // not by its own Execute call.
    GameCmdBus::Execute(cmd(a, "lasting", 1));
    GameCmdBus::Execute(failing);
    GameCmdBus::Execute(cmd(a, "next", 0));
    StepFrames(1);
    // The broken command asked for three polls, but a failed start ends it without them, so next
    // starts in the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"lasting@0", "broken@1", "next@1"}));
    EXPECT_TRUE(engineLog().Contains("[ERROR] Execute GameCmd error, cmd=StepCmd(broken), msg=cannot start"));
}

TEST_F(GameCmdBusTest, AFailingEndTestFinishesThatCommand) {
    auto failing = cmd(a, "unsure", 3);
    GameCmdBus::Execute(failing);
    GameCmdBus::Execute(cmd(a, "next", 0));
    // Set after Execute, because that call already polls the command once. Set earlier, the
    // failure would come in frame 0, before the next command is queued.
    failing->failIsEnd = true;
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"unsure@0", "next@1"}));
    EXPECT_TRUE(engineLog().Contains("[ERROR] Execute Cmd.IsEnd() error, cmd=StepCmd(unsure), msg=cannot tell"));
}

TEST_F(GameCmdBusTest, CommandsWithoutTargetAreRefused) {
    // A null command is dropped without effect. A command with a null target is dropped too, with
    // an error that names it.
    GameCmdBus::Execute(nullptr);
    GameCmdBus::Execute(cmd(nullptr, "orphan", 0));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(engineLog().Contains("[ERROR] Target object is null, cmd=StepCmd(orphan)"));
}

TEST_F(GameCmdBusTest, AProxyWithoutPredicateFinishesRightAfterItsFunction) {
    int runs = 0;
    int polls = 0;
    GameCmdBus::Execute(std::make_shared<GameCmdProxy>(a, Delegate<void()>([&] { ++runs; })));
    EXPECT_EQ(runs, 1);
    // Without a predicate, the command ends at the poll that follows its function, so the target
    // is idle again when Execute returns.
    EXPECT_EQ(GameCmdBus::CmdCount(a), 0);
    GameCmdBus::Execute(std::make_shared<GameCmdProxy>(a, Delegate<void()>([&] { ++runs; }),
                                                       Delegate<bool()>([&] { return ++polls >= 3; })));
    EXPECT_EQ(GameCmdBus::CmdCount(a), 1);
    // The predicate was asked once inside Execute. Frames 1 and 2 bring the count to 3, which ends
    // the command.
    StepFrames(2);
    EXPECT_EQ(GameCmdBus::CmdCount(a), 0);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(runs, 2);
}

TEST_F(GameCmdBusTest, TheBusPassRunsAfterTheSchedulerEachFrame) {
    std::vector<std::string> order;
    auto item = std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                   order.push_back("scheduler");
                                                   return 0.0f;
                                               }),
                                               "probe");
    FrameBus::Add(item, false);
    GameCmdBus::Execute(std::make_shared<GameCmdProxy>(
        a, Delegate<void()>(), Delegate<bool()>([&] {
            order.push_back("commands");
            return false;
        })));
    // Execute has already polled the predicate once and logged "commands", so that entry is
    // dropped before the frame is measured.
    order.clear();
    StepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"scheduler", "commands"}));
}

TEST_F(GameCmdBusTest, ACommandQueuedForAChannelFoundIdleInTheSamePassStillRuns) {
    // b's channel goes idle in this pass; a's command, polled after it, then
    // queues a lasting command for b. The channel must not be dropped with it.
    GameCmdBus::Execute(cmd(b, "b-instant", 0));  // b idle from now on
    bool queued = false;
    auto lastingForB = cmd(b, "b-lasting", 1);
    GameCmdBus::Execute(std::make_shared<GameCmdProxy>(
        a, Delegate<void()>(), Delegate<bool()>([&] {
            // The first poll takes place in frame 0, inside Execute. The frame test holds the
            // nested command back until a real pass is under way.
            if (!queued && VeskEngine::FrameCount() >= 1) {
                queued = true;
                GameCmdBus::Execute(lastingForB);
            }
            return queued;
        })));
    StepFrames(1);
    EXPECT_EQ(GameCmdBus::GetCurrentCmd(b), lastingForB);
    // The lasting command is polled once when it starts in frame 1 and ends in frame 2. Had its
    // channel been dropped, nothing would poll it and the count would stay at 1.
    StepFrames(2);
    EXPECT_EQ(GameCmdBus::CmdCount(b), 0) << "the lasting command was polled to its end";
    EXPECT_EQ(log, (std::vector<std::string>{"b-instant@0", "b-lasting@1"}));
}

// The command bus used before the engine starts: its pass still follows the
// scheduler's, and both come before the game's frame subscribers.
class GameCmdBusBeforeStartTest : public Testing::EngineFixture {};

TEST_F(GameCmdBusBeforeStartTest, TheFrameOrderDoesNotDependOnFirstUse) {
    auto a = std::make_shared<Piece>(Piece{"a"});
    // This use of the bus comes before the engine starts, which is the situation the test is
    // about; the result 0 is incidental.
    EXPECT_EQ(GameCmdBus::CmdCount(a), 0);
    VeskEngine::Start(false);
    std::vector<std::string> order;
    VeskEngine::BEAT_BY_FRAME.Add(Delegate<void()>([&] { order.push_back("beat"); }));
    GameCmdBus::Execute(std::make_shared<GameCmdProxy>(a, Delegate<void()>(), Delegate<bool()>([&] {
                                                           order.push_back("commands");
                                                           return false;
                                                       })));
    // The scheduler item is registered after the beat subscriber and the command, so the expected
    // order cannot come from the order of these calls.
    FrameBus::Add(std::make_shared<OnFrameProxy>(Delegate<float()>([&] {
                                                     order.push_back("scheduler");
                                                     return 0.0f;
                                                 }),
                                                 "probe"),
                  false);
    order.clear();
    StepFrames(2);
    // Two frames are compared so that the order is shown to hold beyond the first one.
    EXPECT_EQ(order, (std::vector<std::string>{"scheduler", "commands", "beat", "scheduler", "commands", "beat"}));
}

} // namespace
} // namespace Tech::Vesk::Client
