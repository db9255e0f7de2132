/*
 * Checks that the marker interface a class derives from decides which of its log calls are
 * written, and that each line starts with the class's short name in a coloured tag. The tests make
 * a call while a LogCapture is open, then compare the number of lines, the severity and the text.
 * Further tests cover naming through a base reference, the text added for exceptions and
 * independence from the Log facade's mask. Console echo is switched off at the start of each test.
 */
#include "main/log/LogExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lite/core/Exception.h"
#include "engine/Debug.h"
#include "engine/LogCapture.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Logger {
namespace {

using Engine::LogSeverity;

// The four classes are empty because the base alone sets the level: nothing, errors, warnings and
// errors, or everything.
struct Silent : ILogNone {};
struct ErrorsOnly : ILogError {};
struct Careful : ILogWarn {};
struct Chatty : ILog {};

// Hides the class behind plain functions, so that subjects of different types fit in one table.
struct Subject {
    std::string name;
    std::function<void(std::string_view)> log, warn, error;
};

template <class T>
Subject subject(const char* name) {
    // Static because the returned functions use it long after this call has ended; it also lets
    // the lambdas do without a capture. Each T gets an object of its own.
    static T self;
    return {name, [](std::string_view m) { LogExtension::Log(self, m); },
            [](std::string_view m) { LogExtension::LogWarn(self, m); },
            [](std::string_view m) { LogExtension::LogError(self, m); }};
}

// The capture is open just for the call, so lines written before or after do not count. The lines
// are fetched before it closes.
std::vector<Engine::LogCapture::Line> capture(const std::function<void()>& call) {
    Engine::LogCapture c;
    call();
    return c.lines();
}

TEST(LogExtension, TheMarkerDecidesWhatIsWritten) {
    Engine::Debug::setConsoleEcho(false);
    struct Case {
        Subject who;
        bool info, warn, error;
    };
    const Case cases[] = {
        {subject<Silent>("Silent"), false, false, false},
        {subject<ErrorsOnly>("ErrorsOnly"), false, false, true},
        {subject<Careful>("Careful"), false, true, true},
        {subject<Chatty>("Chatty"), true, true, true},
    };
    const std::string tag = "]</color> ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who.name);
        // For Careful and "slow" the whole line becomes "<color=cyan>[Careful]</color> slow".
        const std::string text = "<color=cyan>[" + c.who.name + tag;
        struct Op {
            // Refers to the function inside the case table, which outlives the loop, so nothing is
            // copied.
            const std::function<void(std::string_view)>& call;
            bool written;
            LogSeverity severity;
            const char* msg;
        };
        for (const Op& op : {Op{c.who.log, c.info, LogSeverity::Info, "started"},
                             Op{c.who.warn, c.warn, LogSeverity::Warning, "slow"},
                             Op{c.who.error, c.error, LogSeverity::Error, "failed"}}) {
            SCOPED_TRACE(op.msg);
            auto lines = capture([&] { op.call(op.msg); });
            if (!op.written) {
                EXPECT_TRUE(lines.empty());
                continue;
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].severity, op.severity);
            EXPECT_EQ(lines[0].text, text + op.msg);
        }
    }
}

struct Base : ILog {
    // The virtual destructor makes the type polymorphic. Without a virtual member, typeid on a
    // Base reference would give Base and the tag would lose the real name.
    virtual ~Base() = default;
};
struct Startup : Base {};

TEST(LogExtension, NameIsTheShortNameOfTheDynamicType) {
    Engine::Debug::setConsoleEcho(false);
    Startup startup;
    // The call sees only a Base reference, yet the tag must read "Startup", without the namespace.
    const Base& asBase = startup;
    auto lines = capture([&] { LogExtension::Log(asBase, "Start"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "<color=cyan>[Startup]</color> Start");
}

TEST(LogExtension, ExceptionsAddTheirFullText) {
    Engine::Debug::setConsoleEcho(false);
    Chatty chatty;
    std::exception_ptr nestedEx;
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            // Must run inside the handler, since it stores the exception being handled as the
            // nested one. The object thrown has a library-made type derived from runtime_error,
            // but the log is still expected to say "[runtime_error]".
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (...) {
        nestedEx = std::current_exception();
    }
    struct Case {
        const char* name;
        std::function<void()> call;
        LogSeverity severity;
        std::string text;
    };
    // The exception follows the message after " **** ", and a nested one goes on a line of its
    // own, outer first. A null pointer adds nothing, not even the separator.
    const Case cases[] = {
        {"warn", [&] { LogExtension::LogWarn(chatty, "m", std::make_exception_ptr(std::runtime_error("bad"))); },
         LogSeverity::Warning, "<color=cyan>[Chatty]</color> m **** [runtime_error] bad"},
        {"error nested", [&] { LogExtension::LogError(chatty, "m", nestedEx); }, LogSeverity::Error,
         "<color=cyan>[Chatty]</color> m **** [runtime_error] outer\n[out_of_range] inner"},
        {"no exception", [&] { LogExtension::LogError(chatty, "m", nullptr); }, LogSeverity::Error,
         "<color=cyan>[Chatty]</color> m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = capture(c.call);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, c.severity);
        EXPECT_EQ(lines[0].text, c.text);
    }

    std::exception_ptr vesk;
    try {
        throw VeskException("broke");
    } catch (...) {
        vesk = std::current_exception();
    }
    auto lines = capture([&] { LogExtension::LogError(chatty, "m", vesk); });
    ASSERT_EQ(lines.size(), 1u);
    // Only the beginning is compared, because what follows the "@" is not fixed by this test.
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means "starts with".
    const std::string head = "<color=cyan>[Chatty]</color> m **** [VeskException] broke\n    @";
    EXPECT_EQ(lines[0].text.rfind(head, 0), 0u) << lines[0].text;
}

TEST(LogExtension, IgnoresTheFacadeMask) {
    Engine::Debug::setConsoleEcho(false);
    // No bit is set, so the mask selects no log type, yet the extension's line must still appear.
    Log::SetLogMask(static_cast<VeskLogType>(0));
    Chatty chatty;
    auto lines = capture([&] { LogExtension::Log(chatty, "still written"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "<color=cyan>[Chatty]</color> still written");
}

} // namespace
} // namespace Tech::Vesk::Logger
