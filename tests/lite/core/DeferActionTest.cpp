/*
 * Checks a scope guard that runs a start action when built and an end action when it is disposed,
 * leaves its scope or finishes a Run. The journal cases append one letter per action, so a single
 * comparison proves both what ran and in which order. The journal lives outside the inner block
 * because the end action writes to it while the guard is being destroyed. Two cases throw from the
 * end action and use the captured log to tell a swallowed failure from one that reached the
 * caller.
 */
#include "lite/core/DeferAction.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/LogCapture.h"

namespace Tech::Vesk::Sys {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

TEST(DeferAction, EndsOnceAtScopeExitWhenNeverDisposed) {
    std::string journal;
    {
        DeferAction scope([&] { journal += "S"; }, [&] { journal += "E"; });
        EXPECT_EQ(journal, "S");
    }
    EXPECT_EQ(journal, "SE");
}

TEST(DeferAction, DisposeEndsAtEveryCallAndScopeExitAddsNothing) {
    std::string journal;
    {
        DeferAction scope([&] { journal += "S"; }, [&] { journal += "E"; });
        scope.Dispose();
        scope.Dispose();
        // Dispose is not limited to one run: two calls add two E. It does cancel the end at scope
        // exit, so no third E follows.
        EXPECT_EQ(journal, "SEE");
    }
    EXPECT_EQ(journal, "SEE");
}

TEST(DeferAction, EmptyActionsAreSkipped) {
    std::string journal;
    {
        DeferAction onlyEnd(nullptr, [&] { journal += "E"; });
        EXPECT_EQ(journal, "");
        onlyEnd.Dispose();
        // Built after the Dispose above, so its S lands behind the E and the journal reads ES.
        DeferAction onlyStart([&] { journal += "S"; }, nullptr);
        DeferAction neither(nullptr, nullptr);
    }
    EXPECT_EQ(journal, "ES");
}

TEST(DeferAction, AFailingEndAtScopeExitIsLoggedAndDoesNotEscape) {
    LogCapture capture;
    EXPECT_NO_THROW({ DeferAction scope(nullptr, [] { throw std::runtime_error("end failed"); }); });
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, VeskLogType::Error);
    EXPECT_EQ(records[0].message,
              "Execute .void Invoke()() error, desc=DeferAction end at scope exit, error=end failed");
    EXPECT_EQ(records[0].exceptionMessage, "end failed");
}

TEST(DeferAction, AFailingDisposeReachesTheCallerAndEndsNothingMore) {
    LogCapture capture;
    int ends = 0;
    {
        DeferAction scope(nullptr, [&] {
            ++ends;
            throw std::runtime_error("end failed");
        });
        EXPECT_THROW(scope.Dispose(), std::runtime_error);
    }
    // The failed Dispose still used up the end: a second run at scope exit would make this 2 and
    // leave a log record.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(capture.records().empty());
}

TEST(DeferAction, TheEndMovesWithTheObject) {
    std::string journal;
    {
        std::optional<DeferAction> moved;
        {
            DeferAction scope(nullptr, [&] { journal += "E"; });
            // The moved-from guard dies at the next brace; had it kept its end action, E would
            // already be in the journal there.
            moved.emplace(std::move(scope));
        }
        EXPECT_EQ(journal, "");
    }
    EXPECT_EQ(journal, "E");
}

TEST(DeferAction, RunEndsAlsoWhenTheBodyFails) {
    std::string journal;
    DeferAction::Run([&] { journal += "S"; }, [&] { journal += "E"; }, [&] { journal += "b"; });
    EXPECT_EQ(journal, "SbE");

    journal.clear();
    // The end runs before the exception leaves Run, so the journal matches that of a body that
    // succeeds.
    EXPECT_THROW(DeferAction::Run([&] { journal += "S"; }, [&] { journal += "E"; },
                                  [&] {
                                      journal += "b";
                                      throw std::runtime_error("body");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(journal, "SbE");
}

} // namespace
} // namespace Tech::Vesk::Sys
