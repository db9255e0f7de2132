/*
 * Checks the text that LoggerUtils builds for log records: frame text, time stamp, level prefix,
 * message, exception chain and stack lines. Several tests walk a table of inputs and wanted
 * strings, with SCOPED_TRACE naming the failing row. Caller locations reach the formatter through
 * CallerScope objects, not through arguments, so a scope must be alive while the call runs.
 * LoopedExceptions supplies cyclic exception chains, and NestedException a plain two-level one.
 */
#include "lite/log/LoggerUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "lite/core/Exception.h"
#include "lite/log/RecordText.h"

namespace Tech::Vesk::Logger {
namespace {

// An exception that can be made to nest itself or its own outer exception.
struct Loop : std::runtime_error, std::nested_exception {
    using std::runtime_error::runtime_error;
};

// Owns exceptions whose nesting forms a cycle and breaks the cycle at the
// end, so that leak checkers stay quiet.
class LoopedExceptions {
public:
    // Relies on rethrowing to reach the stored exception object itself, so that the assignment
    // drops the pointer it holds to its inner exception. Otherwise the exceptions in a cycle would
    // keep each other's reference counts above zero even after `owned_` is gone.
    ~LoopedExceptions() {
        const std::nested_exception none; // made outside any handler: nests nothing
        for (auto& p : owned_) {
            try {
                std::rethrow_exception(p);
            } catch (std::nested_exception& n) {
                n = none;
            }
        }
    }

    // An exception whose inner exception is itself.
    std::exception_ptr Self(const char* message) {
        try {
            throw Loop(message);
        } catch (Loop& e) {
            Loop probe("probe"); // nests the exception being handled: e
            // The cast limits the assignment to the nested_exception base, so `e` keeps its own
            // message while its inner pointer now refers to `e` itself.
            static_cast<std::nested_exception&>(e) = probe;
            return keep(std::current_exception());
        }
    }

    // a -> b -> a.
    std::exception_ptr Pair() {
        try {
            throw Loop("a");
        } catch (Loop& a) {
            // Taken before the inner throw, because inside the inner handler current_exception()
            // would give b instead of a.
            auto pa = keep(std::current_exception());
            try {
                throw Loop("b"); // nests a
            } catch (Loop&) {
                keep(std::current_exception());
                Loop probe("probe"); // nests b
                // b captured a when it was constructed; this adds the link from a back to b and
                // closes the cycle.
                static_cast<std::nested_exception&>(a) = probe;
            }
            return pa;
        }
    }

private:
    std::exception_ptr keep(std::exception_ptr p) {
        owned_.push_back(p);
        return p;
    }
    std::vector<std::exception_ptr> owned_;
};

std::exception_ptr nested() { return TestText::NestedException(); }

std::exception_ptr error(const std::string& message) { return std::make_exception_ptr(std::runtime_error(message)); }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // `at` moves past the inserted text, so a replacement that itself contains `from` is not
    // replaced again. `from` must not be empty, since an empty search matches at every position
    // and the loop would not end.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

TEST(LoggerUtils, FrameTextIsFileBaseNameLineAndFunction) {
    const auto here = std::source_location::current();
    EXPECT_EQ(LoggerUtils::FrameText(here),
              "LoggerUtilsTest.cpp:" + std::to_string(here.line()) + " " + here.function_name());
}

TEST(LoggerUtils, FormatLogCases) {
    struct Case {
        const char* name;
        VeskLogType type;
        std::string msg;
        std::exception_ptr ex;
        bool hasLocation;
        bool withCaller;
        std::string want; // "{frame}" stands for the caller's frame text
    };
    // A single-line message gets its frame inline after " ... ", while a multi-line message or the
    // Error level puts it on a line of its own after "\n    @". CRLF becomes LF but a lone CR is
    // kept and does not count as a line break. In "one\r\ntwo\r\n" the final break survives and
    // the frame adds its own, which gives the blank line in the wanted text. Exception lines
    // follow the frame at whatever level. The two cast values expect the inline form, not the one
    // for Error.
    const Case cases[] = {
        {"single line", VeskLogType::Info, "hello", nullptr, true, true, "hello ... {frame}"},
        {"no location wanted", VeskLogType::Info, "hello", nullptr, false, true, "hello"},
        {"no caller known", VeskLogType::Warn, "hello", nullptr, true, false, "hello"},
        {"empty message", VeskLogType::Debug, "", nullptr, true, true, " ... {frame}"},
        {"crlf lines", VeskLogType::Warn, "one\r\ntwo\r\n", nullptr, true, true, "one\ntwo\n\n    @{frame}"},
        {"lone cr stays", VeskLogType::Debug, "a\rb", nullptr, true, true, "a\rb ... {frame}"},
        {"error stack", VeskLogType::Error, "boom", nullptr, true, true, "boom\n    @{frame}"},
        {"error multi-line", VeskLogType::Error, "a\r\nb", nullptr, true, true, "a\nb\n    @{frame}"},
        {"error no caller", VeskLogType::Error, "boom", error("bad"), true, false, "boom\n[runtime_error] bad"},
        {"error with exception", VeskLogType::Error, "boom", error("bad"), true, true,
         "boom\n    @{frame}\n[runtime_error] bad"},
        {"exception on info", VeskLogType::Info, "m", error("bad"), false, true, "m\n[runtime_error] bad"},
        {"nested exception", VeskLogType::Error, "m", nested(), false, true,
         "m\n[runtime_error] outer\n[out_of_range] inner"},
        {"unknown level", static_cast<VeskLogType>(16), "u", nullptr, true, true, "u ... {frame}"},
        {"debug and error bits", static_cast<VeskLogType>(9), "u", nullptr, true, true, "u ... {frame}"},
    };
    const auto here = std::source_location::current();
    const std::string frame = LoggerUtils::FrameText(here);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional lets a row run with no caller set, and keeps the scope alive until the end
        // of the iteration, past the FormatLog call.
        std::optional<LoggerUtils::CallerScope> scope;
        if (c.withCaller) scope.emplace(here);
        EXPECT_EQ(LoggerUtils::FormatLog(c.type, c.msg, c.ex, false, c.hasLocation), replaceAll(c.want, "{frame}", frame));
    }
}

TEST(LoggerUtils, CallerScopesNestAndRestore) {
    // The two locations must stay on separate source lines: the frame text holds file, line and
    // function, so on one line they would read the same and the test could not tell the scopes
    // apart.
    const auto outer = std::source_location::current();
    const auto inner = std::source_location::current();
    std::string seen;
    {
        LoggerUtils::CallerScope a(outer);
        {
            LoggerUtils::CallerScope b(inner);
            LoggerUtils::AppendLocation(seen);
        }
        seen += "|";
        // The inner scope has ended here, so the outer location must be back. After the outer
        // scope ends too, the last call appends nothing, which is why the wanted text ends in "|".
        LoggerUtils::AppendLocation(seen);
    }
    seen += "|";
    LoggerUtils::AppendLocation(seen);
    EXPECT_EQ(seen, LoggerUtils::FrameText(inner) + "|" + LoggerUtils::FrameText(outer) + "|");
}

TEST(LoggerUtils, TimePrefixIsTheCurrentLocalTime) {
    // Stamps have a fixed width and zero-padded fields from year down to millisecond, so comparing
    // them as strings compares them by time. The stamp inside the record must therefore lie
    // between the two taken around the call.
    const std::string before = LoggerUtils::TimeStamp(std::chrono::system_clock::now());
    const std::string text = LoggerUtils::FormatLog(VeskLogType::Info, "t", nullptr, true, false);
    const std::string after = LoggerUtils::TimeStamp(std::chrono::system_clock::now());
    // Has to pass before the substr below, since it proves that the text starts with a
    // 17-character stamp.
    ASSERT_EQ(TestText::BodyAfterStamp(text, ""), "t") << text;
    const std::string stamp = text.substr(0, 17);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST(LoggerUtils, TimeStampFormatFollowsTheTimeZone) {
    using namespace std::chrono;
    struct Case {
        const char* tz;
        sys_time<milliseconds> when;
        const char* want;
    };
    // POSIX TZ strings count hours west of UTC as positive, so "XYZ-8" lies eight hours ahead.
    // 07:08 UTC becomes 15:08 there, and 21:08 on the previous day under "XYZ+10". The year-end
    // instant checks that a shift can carry over into the next day, month and year.
    const auto morning = sys_days{2024y / 3 / 5} + 7h + 8min + 9s + 45ms;
    const auto yearEnd = sys_days{2023y / 12 / 31} + 23h + 59min + 59s + 999ms;
    const Case cases[] = {
        {"UTC0", morning, "240305.070809.045"},
        {"XYZ-8", morning, "240305.150809.045"},
        {"XYZ+10", morning, "240304.210809.045"},
        {"UTC0", yearEnd, "231231.235959.999"},
        {"XYZ-8", yearEnd, "240101.075959.999"},
    };
    // tzset() makes the C library read TZ again after the change, so it must come between setenv
    // and the call under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        EXPECT_EQ(LoggerUtils::TimeStamp(c.when), c.want);
    }
}

TEST(LoggerUtils, ExceptionBlockCases) {
    // Declared outside the table so that the cycles are still in place while the rows run; its
    // destructor cuts them at the end of the test.
    LoopedExceptions loops;
    struct Case {
        const char* name;
        std::exception_ptr ex;
        std::string indent;
        std::string want;
    };
    // The block starts with a line break, and each exception in the chain gets its own entry,
    // outermost first. A message with several lines moves below the type name, with the indent
    // repeated on its lines. A thrown int has no message, so the type is followed by an empty
    // text. For the cycles, an exception already shown must end the walk: a -> b -> a prints a and
    // b once.
    const Case cases[] = {
        {"none", nullptr, "", ""},
        {"one", error("bad"), "", "\n[runtime_error] bad"},
        {"tab indent", error("bad"), "\t", "\n\t[runtime_error] bad"},
        {"multi-line message", error("first\nsecond"), "\t", "\n\t[runtime_error]\n\tfirst\n\tsecond"},
        {"nested", nested(), "", "\n[runtime_error] outer\n[out_of_range] inner"},
        {"nested indented", nested(), "\t", "\n\t[runtime_error] outer\n\t[out_of_range] inner"},
        {"no message", std::make_exception_ptr(42), "", "\n[int] "},
        {"nests itself", loops.Self("loop"), "", "\n[Loop] loop"},
        {"two in a cycle", loops.Pair(), "", "\n[Loop] a\n[Loop] b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "head";
        LoggerUtils::AppendException(text, c.ex, c.indent);
        EXPECT_EQ(text, "head" + c.want);
    }
}

TEST(LoggerUtils, ExceptionBlockShowsTheThrowSiteStack) {
    std::exception_ptr ex;
    try {
        throw VeskException("broke");
    } catch (...) {
        ex = std::current_exception();
    }
    std::string text;
    LoggerUtils::AppendException(text, ex, "\t");
    const std::string head = "\n\t[VeskException] broke";
    // rfind with position 0 can match at the very start alone, which makes it a prefix test.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    std::string rest = text.substr(head.size());
    ASSERT_FALSE(rest.empty()) << "no stack lines";
    // `at` stands on the line break that opens a stack line, and the search from `at + 1` finds
    // the next one. The slices thus include their leading break: "\n\t    @A\n\t    @B" is checked
    // as "\n\t    @A" and then "\n\t    @B".
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find('\n', at + 1);
        std::string line = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_EQ(line.rfind("\n\t    @", 0), 0u) << line;
        EXPECT_EQ(line.find("@at "), std::string::npos) << line;
        EXPECT_EQ(line.find("@std::"), std::string::npos) << line;
        at = end == std::string::npos ? rest.size() : end;
    }
}

TEST(LoggerUtils, StackTextLines) {
    struct Case {
        const char* name;
        std::string stack;
        std::string indent;
        std::string want;
    };
    // Lines are trimmed, lose a leading "at " and are skipped when blank. From the second line on,
    // a System. or std:: frame ends the output, so in "A, System.Threading.Run(), C" the C is
    // dropped as well. The test for std:: looks at the function's own name: a return type before
    // it does not hide it, and std:: inside arguments or template arguments does not count.
    const Case cases[] = {
        {"frames", "at A::f()\nat B::g(int)", "", "\n    @A::f()\n    @B::g(int)"},
        {"trimmed", "  at A::f()  \n\tat B::g()\r", "", "\n    @A::f()\n    @B::g()"},
        {"indented", "at A::f()", "\t", "\n\t    @A::f()"},
        {"without at", "A::f()\nB::g()", "", "\n    @A::f()\n    @B::g()"},
        {"empty", "", "", ""},
        {"blank lines skipped", "at A\n\n   \nat B\n", "", "\n    @A\n    @B"},
        {"stops at System.", "at A\nat System.Threading.Run()\nat C", "", "\n    @A"},
        {"first line never stops", "at System.X()\nat B", "", "\n    @System.X()\n    @B"},
        {"first std frame kept", "at std::thread::run()\nat B", "", "\n    @std::thread::run()\n    @B"},
        {"stops at std frame", "at A\nat std::thread::_State::_M_run()\nat C", "", "\n    @A"},
        {"stops at std frame with return type", "at A\nat void std::__invoke_impl<void, F>(F&&)\nat C", "",
         "\n    @A"},
        {"std in arguments is not the runtime", "at A\nat Game::Run(std::string const&)\nat C", "",
         "\n    @A\n    @Game::Run(std::string const&)\n    @C"},
        {"std in template arguments is not the runtime", "at A\nat Game::Box<std::string>::Run()", "",
         "\n    @A\n    @Game::Box<std::string>::Run()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        LoggerUtils::AppendStackText(text, c.stack, c.indent);
        EXPECT_EQ(text, c.want);
    }
}

TEST(LoggerUtils, StackBlockIsTheCallerFrameOrNothing) {
    // The starting "x" shows that the call appends to the text and leaves it untouched when no
    // caller scope is active.
    std::string none = "x";
    LoggerUtils::AppendStackTrace(none, "\t");
    EXPECT_EQ(none, "x");

    const auto here = std::source_location::current();
    LoggerUtils::CallerScope scope(here);
    std::string text = "x";
    LoggerUtils::AppendStackTrace(text, "\t");
    EXPECT_EQ(text, "x\n\t    @" + LoggerUtils::FrameText(here));
}

TEST(LoggerUtils, LevelPrefixes) {
    EXPECT_EQ(LoggerUtils::LevelPrefix(VeskLogType::Debug), "[DEBUG] ");
    EXPECT_EQ(LoggerUtils::LevelPrefix(VeskLogType::Info), "[INFO] ");
    EXPECT_EQ(LoggerUtils::LevelPrefix(VeskLogType::Warn), "[WARN] ");
    EXPECT_EQ(LoggerUtils::LevelPrefix(VeskLogType::Error), "[ERROR] ");
    // A value that matches none of the four levels still yields a prefix instead of failing.
    EXPECT_EQ(LoggerUtils::LevelPrefix(static_cast<VeskLogType>(3)), "[UNKNOWN] ");
}

} // namespace
} // namespace Tech::Vesk::Logger
