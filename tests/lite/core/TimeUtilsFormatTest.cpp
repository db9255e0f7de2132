#include "lite/core/TimeUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace Tech::Vesk::Utils {
namespace {

struct FormatCase {
    DateTime time;
    std::string format;
    std::string expected;
};

class DateTimeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateTimeFormat, FormatsThePattern) {
    EXPECT_EQ(GetParam().time.ToString(GetParam().format), GetParam().expected);
}

// 2024-03-05 07:08:09.0123456 (a Tuesday), with digits that show any missing padding.
const DateTime kMorning = DateTime::Utc(2024, 3, 5, 7, 8, 9, 12).AddTicks(3456);
const DateTime kAfternoon = DateTime::Utc(2024, 12, 31, 13, 0, 5);
const DateTime kMidnight = DateTime::Utc(2024, 12, 31, 0, 5, 0);
const DateTime kOldYear = DateTime::Utc(987, 6, 5);

INSTANTIATE_TEST_SUITE_P(
    Patterns, DateTimeFormat,
    ::testing::Values(FormatCase{kMorning, std::string(TimeUtils::FMT_YMD), "20240305"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_HMS), "070809"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_YMD_HMS), "20240305_070809"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_DATE), "2024/03/05"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_TIME), "07:08:09"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_DATE_TIME), "2024/03/05 07:08:09"},
                      FormatCase{kMorning, "yyMMdd.HHmmss.fff", "240305.070809.012"},
                      FormatCase{kMorning, "y/M/d H:m:s", "24/3/5 7:8:9"},
                      FormatCase{kMorning, "f ff fffffff", "0 01 0123456"},
                      FormatCase{kMorning, "yyyyy", "02024"},
                      FormatCase{kMorning, "hh:mm tt|h t", "07:08 AM|7 A"},
                      FormatCase{kMorning, "MMM MMMM ddd dddd", "Mar March Tue Tuesday"},
                      FormatCase{kMorning, "[T] 'Q' \\ -_,;", "[T] 'Q' \\ -_,;"},  // copied as they stand
                      FormatCase{kMorning, "", ""},
                      FormatCase{kAfternoon, "hh tt HH", "01 PM 13"},
                      FormatCase{kMidnight, "hh:mm tt", "12:05 AM"},
                      FormatCase{kOldYear, "yyyy yy y", "0987 87 87"},
                      FormatCase{DateTime::Utc(2005, 1, 1), "y", "5"}));

TEST(DateTimeFormat, DefaultTextShowsMilliseconds) {
    EXPECT_EQ(kMorning.ToString(), "2024/03/05 07:08:09.012");
}

} // namespace
} // namespace Tech::Vesk::Utils
