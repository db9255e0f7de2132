/*
 * Checks that SafeCall::ExectueAction passes its arguments on to a delegate and turns an exception
 * into one Error record instead of letting it reach the caller. The last argument is a description
 * for the log, not a value for the callback. Each test creates its LogCapture before the call it
 * observes, then compares the captured records with the exact text wanted.
 */
#include "lite/core/SafeCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Sys {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

// Target for the failing calls. ToString supplies the name that the record shows before the dot.
// The methods grow from no parameter to five and throw the same text, so the records differ only
// in signature and argument list.
struct Thrower {
    std::string ToString() const { return "thrower"; }
    void Fail0() { throw std::runtime_error("x"); }
    void Fail1(int) { throw std::runtime_error("x"); }
    void Fail2(int, std::string) { throw std::runtime_error("x"); }
    void Fail3(int, std::string, bool) { throw std::runtime_error("x"); }
    void Fail4(int, std::string, bool, double) { throw std::runtime_error("x"); }
    void Fail5(int, std::string, bool, double, long) { throw std::runtime_error("x"); }
};

void FreeFail(int) { throw std::runtime_error("boom"); }

TEST(SafeCall, FailureBecomesOneErrorRecordForEveryArity) {
    Thrower t;
    struct Case {
        // Delegates of different signatures are different types; wrapping the whole call in a
        // std::function lets one table and one loop serve them.
        std::function<void()> call;
        std::string want;
    };
    // The wanted text is target, dot, signature, then the argument values in parentheses. For
    // Fail3 the values 1, "a" and true become (1,a,True): std::string is shown as string in the
    // signature, and a bool is written with a capital. The "d" shows up only as desc=d.
    const Case cases[] = {
        {[&] { SafeCall::ExectueAction(Delegate<void()>::Bind<&Thrower::Fail0>(&t), "d"); },
         "Execute thrower.void Fail0()() error, desc=d, error=x"},
        {[&] { SafeCall::ExectueAction(Delegate<void(int)>::Bind<&Thrower::Fail1>(&t), 1, "d"); },
         "Execute thrower.void Fail1(int)(1) error, desc=d, error=x"},
        {[&] {
             SafeCall::ExectueAction(Delegate<void(int, std::string)>::Bind<&Thrower::Fail2>(&t), 1, "a", "d");
         },
         "Execute thrower.void Fail2(int, string)(1,a) error, desc=d, error=x"},
        {[&] {
             SafeCall::ExectueAction(Delegate<void(int, std::string, bool)>::Bind<&Thrower::Fail3>(&t), 1, "a",
                                     true, "d");
         },
         "Execute thrower.void Fail3(int, string, bool)(1,a,True) error, desc=d, error=x"},
        {[&] {
             SafeCall::ExectueAction(Delegate<void(int, std::string, bool, double)>::Bind<&Thrower::Fail4>(&t), 1,
                                     "a", true, 2.5, "d");
         },
         "Execute thrower.void Fail4(int, string, bool, double)(1,a,True,2.5) error, desc=d, error=x"},
        {[&] {
             SafeCall::ExectueAction(
                 Delegate<void(int, std::string, bool, double, long)>::Bind<&Thrower::Fail5>(&t), 1, "a", false,
                 2.5, -7L, "d");
         },
         "Execute thrower.void Fail5(int, string, bool, double, long)(1,a,False,2.5,-7) error, desc=d, error=x"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count of one below belongs to this call alone.
        LogCapture capture;
        EXPECT_NO_THROW(c.call());
        auto records = capture.records();
        // ASSERT rather than EXPECT, because records[0] is read next and must exist.
        ASSERT_EQ(records.size(), 1u) << c.want;
        EXPECT_EQ(records[0].type, VeskLogType::Error);
        EXPECT_EQ(records[0].message, c.want);
        EXPECT_TRUE(records[0].message.ends_with(", desc=d, error=x"));
        EXPECT_EQ(records[0].exceptionMessage, "x");
        // The record carries the exception itself besides its text.
        EXPECT_NE(records[0].exception, nullptr);
    }
}

TEST(SafeCall, FreeFunctionHasAnEmptyTarget) {
    LogCapture capture;
    SafeCall::ExectueAction(Delegate<void(int)>::Bind<&FreeFail>(), 3, "free");
    // With no object bound, nothing is printed before the dot, which leaves "Execute ." followed
    // by the signature.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Execute .void FreeFail(int)(3) error, desc=free, error=boom"});
}

TEST(SafeCall, SuccessfulCallGetsTheValuesAndLogsNothing) {
    LogCapture capture;
    std::vector<std::string> got;
    Delegate<void(int, std::string, bool)> record = [&](int a, std::string b, bool c) {
        // Joins the three values into one string, so 4, "z" and true give 4zT. A wrong value, a
        // wrong order or a second call would change the vector.
        got.push_back(std::to_string(a) + b + (c ? "T" : "F"));
    };
    SafeCall::ExectueAction(record, 4, "z", true, "ok");
    EXPECT_EQ(got, std::vector<std::string>{"4zT"});
    EXPECT_EQ(capture.Count(), 0);
}

TEST(SafeCall, NoneCallbackDoesNothing) {
    LogCapture capture;
    // A default-constructed delegate holds no callback. The call is skipped without an exception
    // or a log record, with or without arguments.
    SafeCall::ExectueAction(Delegate<void()>(), "none");
    SafeCall::ExectueAction(Delegate<void(int, int)>(), 1, 2, "none");
    EXPECT_EQ(capture.Count(), 0);
}

} // namespace
} // namespace Tech::Vesk::Sys
