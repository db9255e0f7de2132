/*
 * Checks the text DateTime::ToString makes from a format. Two tables feed the same parameterized
 * test: custom patterns, read letter by letter, and standard formats, where one letter stands for
 * a whole layout. The times differ in kind as well as value, because offsets and UTC conversion
 * depend on it. Malformed formats and the default text are checked at the end.
 */
#include "lite/core/TimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Tech::Vesk::Utils {
namespace {

struct FormatCase {
    DateTime time;
    std::string format;
    std::string expected;
};

class DateTimeFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    // Local and Unspecified readings take their offset from the process time zone, so it is fixed
    // before each case. POSIX writes the sign the other way round: CST-8 is eight hours ahead of
    // UTC. tzset makes the C library read the new value. The plain TESTs at the end do not run
    // this and use only readings that carry their own clock.
    void SetUp() override {
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }
};

TEST_P(DateTimeFormat, FormatsThePattern) {
    EXPECT_EQ(GetParam().time.ToString(GetParam().format), GetParam().expected);
}

// 2024-03-05 07:08:09.0123456 (a Tuesday), with digits that show any missing padding.
const DateTime kMorning = DateTime::Utc(2024, 3, 5, 7, 8, 9, 12).AddTicks(3456);
// An afternoon hour for the 12-hour clock, and no fraction of a second at all.
const DateTime kAfternoon = DateTime::Utc(2024, 12, 31, 13, 0, 5);
// Hour 0, which the 12-hour clock has to show as 12 AM.
const DateTime kMidnight = DateTime::Utc(2024, 12, 31, 0, 5, 0);
// A three-digit year: yyyy must pad it to 0987, while yy keeps the last two digits, 87.
const DateTime kOldYear = DateTime::Utc(987, 6, 5);
// 15:08:09 at eight hours ahead is 07:08:09 UTC, the same second as kMorning, so the two can be
// compared where a format converts to UTC.
const DateTime kServer = DateTime::WithOffset(DateTime::Utc(2024, 3, 5, 15, 8, 9).Ticks(), 8 * DateTime::TicksPerHour);
const DateTime kLocal = DateTime::Local(2024, 3, 5, 15, 8, 9);
// Built without a kind, which makes it Unspecified: zzz still prints the zone's offset, but K
// prints nothing.
const DateTime kUnspecified(DateTime::Utc(2024, 3, 5, 7, 8, 9).Ticks());

// Fraction digits are cut off, not rounded: of .0123456, f shows 0 and ff shows 01. Capital F also
// drops trailing zeros, and the point before them when no digit is left. A leading % makes a
// single letter a custom pattern: "%y" gives 24, while "y" alone is a standard format and gives
// "2024 March".
INSTANTIATE_TEST_SUITE_P(
    CustomPatterns, DateTimeFormat,
    ::testing::Values(FormatCase{kMorning, std::string(TimeUtils::FMT_YMD_HMS), "20240305_070809"},
                      FormatCase{kMorning, std::string(TimeUtils::FMT_DATE_TIME), "2024/03/05 07:08:09"},
                      FormatCase{kMorning, "yyMMdd.HHmmss.fff", "240305.070809.012"},
                      FormatCase{kMorning, "y/M/d H:m:s", "24/3/5 7:8:9"},
                      FormatCase{kMorning, "f ff fffffff", "0 01 0123456"},
                      FormatCase{kMorning, "ss.FFF|ss.FFFFFFF", "09.012|09.0123456"},
                      FormatCase{kAfternoon, "ss.FFF", "05"},  // no digit left: no point either
                      FormatCase{kMorning, "yyyyy", "02024"},
                      FormatCase{kMorning, "hh:mm tt|h t", "07:08 AM|7 A"},
                      FormatCase{kMorning, "HHH mmm sss", "07 08 09"},
                      FormatCase{kMorning, "MMM MMMM ddd dddd", "Mar March Tue Tuesday"},
                      FormatCase{kMorning, "yyyy gg", "2024 A.D."},
                      FormatCase{kMorning, "'lit' \"yyyy\" \\d [T] -_,;", "lit yyyy d [T] -_,;"},
                      FormatCase{kMorning, "'it''s' 'a\\'b'", "its a'b"},
                      FormatCase{kMorning, "%d|%M|%y", "5|3|24"},
                      FormatCase{kMorning, "dd日 MM月", "05日 03月"},
                      FormatCase{kAfternoon, "hh tt HH", "01 PM 13"},
                      FormatCase{kMidnight, "hh:mm tt", "12:05 AM"},
                      FormatCase{kOldYear, "yyyy yy y", "0987 87 87"},
                      FormatCase{DateTime::Utc(2005, 1, 1), "%y", "5"},
                      // Offsets: z counts from UTC, K names the clock.
                      FormatCase{kMorning, "z|zz|zzz|K", "+0|+00|+00:00|Z"},
                      FormatCase{kServer, "HH:mm z|zz|zzz|K", "15:08 +8|+08|+08:00|+08:00"},
                      FormatCase{DateTime::WithOffset(DateTime::Utc(2024, 3, 5).Ticks(), -(5 * DateTime::TicksPerHour +
                                                                                            30 * DateTime::TicksPerMinute)),
                                 "zzz", "-05:30"},
                      FormatCase{kLocal, "zzz|K", "+08:00|+08:00"},
                      FormatCase{kUnspecified, "zzz|K", "+08:00|"}));

// Case matters for some letters only: M and m agree, as do Y and y, but D adds the weekday and
// month name that d lacks. An empty format prints like G, except that a reading with a fixed
// offset gets that offset appended. With u, kServer is converted to 07:08:09, whereas kLocal keeps
// 15:08:09 and still gets the Z.
INSTANTIATE_TEST_SUITE_P(
    StandardFormats, DateTimeFormat,
    ::testing::Values(FormatCase{kMorning, "", "03/05/2024 07:08:09"},
                      FormatCase{kMorning, "d", "03/05/2024"},
                      FormatCase{kMorning, "D", "Tuesday, 05 March 2024"},
                      FormatCase{kMorning, "f", "Tuesday, 05 March 2024 07:08"},
                      FormatCase{kMorning, "F", "Tuesday, 05 March 2024 07:08:09"},
                      FormatCase{kMorning, "g", "03/05/2024 07:08"},
                      FormatCase{kMorning, "G", "03/05/2024 07:08:09"},
                      FormatCase{kMorning, "M", "March 05"},
                      FormatCase{kMorning, "m", "March 05"},
                      FormatCase{kMorning, "o", "2024-03-05T07:08:09.0123456Z"},
                      FormatCase{kMorning, "R", "Tue, 05 Mar 2024 07:08:09 GMT"},
                      FormatCase{kMorning, "s", "2024-03-05T07:08:09"},
                      FormatCase{kMorning, "t", "07:08"},
                      FormatCase{kMorning, "T", "07:08:09"},
                      FormatCase{kMorning, "u", "2024-03-05 07:08:09Z"},
                      FormatCase{kMorning, "U", "Tuesday, 05 March 2024 07:08:09"},
                      FormatCase{kMorning, "y", "2024 March"},
                      FormatCase{kMorning, "Y", "2024 March"},
                      // A local reading: U turns it into UTC, u and R do not.
                      FormatCase{kLocal, "U", "Tuesday, 05 March 2024 07:08:09"},
                      FormatCase{kLocal, "u", "2024-03-05 15:08:09Z"},
                      FormatCase{kLocal, "o", "2024-03-05T15:08:09.0000000+08:00"},
                      // A reading with its offset: shown with it, or as UTC where the format says UTC.
                      FormatCase{kServer, "", "03/05/2024 15:08:09 +08:00"},
                      FormatCase{kServer, "G", "03/05/2024 15:08:09"},
                      FormatCase{kServer, "o", "2024-03-05T15:08:09.0000000+08:00"},
                      FormatCase{kServer, "u", "2024-03-05 07:08:09Z"},
                      FormatCase{kServer, "r", "Tue, 05 Mar 2024 07:08:09 GMT"}));

TEST(DateTimeFormat, MalformedFormatsThrow) {
    // In turn: a single letter that is no standard format, an unclosed quote, a backslash with
    // nothing after it, a lone percent sign, a doubled one, eight fraction digits where a tick
    // allows seven, and an unclosed double quote.
    const char* formats[] = {"Q", "'open", "yyyy \\", "%", "%%d", "ffffffff", "\"q"};
    for (const char* format : formats) EXPECT_THROW(kMorning.ToString(format), std::invalid_argument) << format;
    EXPECT_THROW(kServer.ToString("U"), std::invalid_argument); // a reading with an offset has no universal form
}

TEST(DateTimeFormat, DefaultTextShowsMilliseconds) {
    // The default text stops at three fraction digits, so .0123456 appears as .012.
    EXPECT_EQ(kMorning.ToString(), "2024/03/05 07:08:09.012");
}

} // namespace
} // namespace Tech::Vesk::Utils
