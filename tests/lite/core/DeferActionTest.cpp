#include "lite/core/DeferAction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Tech::Vesk::Sys {
namespace {

TEST(DeferAction, StartsAtOnceAndEndsAtEveryDispose) {
    std::string journal;
    {
        DeferAction scope([&] { journal += "S"; }, [&] { journal += "E"; });
        EXPECT_EQ(journal, "S");
        scope.Dispose();
        scope.Dispose();
        EXPECT_EQ(journal, "SEE");
    }
    // Leaving the scope ends nothing: only Dispose does.
    EXPECT_EQ(journal, "SEE");
}

TEST(DeferAction, EmptyActionsAreSkipped) {
    std::string journal;
    DeferAction onlyEnd(nullptr, [&] { journal += "E"; });
    EXPECT_EQ(journal, "");
    onlyEnd.Dispose();
    DeferAction onlyStart([&] { journal += "S"; }, nullptr);
    onlyStart.Dispose();
    DeferAction neither(nullptr, nullptr);
    neither.Dispose();
    EXPECT_EQ(journal, "ES");
}

TEST(DeferAction, RunEndsAlsoWhenTheBodyFails) {
    std::string journal;
    DeferAction::Run([&] { journal += "S"; }, [&] { journal += "E"; }, [&] { journal += "b"; });
    EXPECT_EQ(journal, "SbE");

    journal.clear();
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
