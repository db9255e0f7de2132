/*
 * Tests the component that receives the native iOS SDK's answers as engine messages named after
 * the operation. SetCallback stores a callback under a response name; an arriving answer is
 * logged, takes the stored callback out, and queues it for the main thread's next frame. The tests
 * pin down that a callback is used once, may be replaced while waiting, and runs on the main
 * thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PlatformFixture.h"
#include "engine/GameObject.h"
#include "main/platform/IOSQuonPlatformCallback.h"

namespace Tech::Vesk::Platform {
namespace {

class IOSQuonPlatformCallbackTest : public Testing::PlatformFixture {
protected:
    // The component has to sit on the object before messages are sent, since SendMessage finds its
    // receiver through the object.
    void SetUp() override {
        PlatformFixture::SetUp();
        object = Engine::GameObject::Create("QuonCallback");
        receiver = object->AddComponent<IOSQuonPlatformCallback>();
    }
    // The native SDK's answer: an engine message with one text.
    void NativeReply(const std::string& operation, const std::string& result) { object->SendMessage(operation, result); }

    std::shared_ptr<Engine::GameObject> object;
    std::shared_ptr<IOSQuonPlatformCallback> receiver;
};

const std::string kTag = "<color=cyan>[IOSQuonPlatformCallback]</color> ";

// An InitResponse also answers a waiting LoginResponse callback. In the first round
// "InitResponse-result" takes the callback, so the LoginResponse carrying "later" finds none; in
// the second round LoginResponse itself comes first and delivers "LoginResponse-result".
TEST_F(IOSQuonPlatformCallbackTest, LoginCallbackIsCalledOnceByWhicheverResponseComesFirst) {
    for (const char* first : {"InitResponse", "LoginResponse"}) {
        std::vector<std::string> results;
        receiver->SetCallback("LoginResponse", [&](const std::string& r) { results.push_back(r); });
        NativeReply(first, std::string(first) + "-result");
        NativeReply("LoginResponse", "later");
        EXPECT_TRUE(results.empty()) << "delivered in the next frame";
        StepFrames(1);
        EXPECT_EQ(results, std::vector<std::string>{std::string(first) + "-result"});
    }
}

// Both answers arrive before a frame runs, so a count of one shows that the callback is claimed on
// arrival.
TEST_F(IOSQuonPlatformCallbackTest, SecondResponseAfterOneRegistrationIsOnlyLogged) {
    int calls = 0;
    receiver->SetCallback("LogoutResponse", [&](const std::string&) { ++calls; });
    NativeReply("LogoutResponse", "ok");
    NativeReply("LogoutResponse", "ok");
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(linesWith("LogoutResponse"), (std::vector<std::string>{"I " + kTag + "LogoutResponse ok", "I " + kTag + "LogoutResponse ok"}));
}

// The result text "failed" raises the log severity to error but is passed on unchanged, leaving
// the caller to tell failure from success.
TEST_F(IOSQuonPlatformCallbackTest, FailedIsAnErrorAndStillReachesTheCallback) {
    std::string result;
    receiver->SetCallback("BindFacebookResponse", [&](const std::string& r) { result = r; });
    NativeReply("BindFacebookResponse", "failed");
    StepFrames(1);
    EXPECT_EQ(result, "failed");
    EXPECT_EQ(linesWith("BindFacebookResponse"), std::vector<std::string>{"E " + kTag + "BindFacebookResponse failed"});
}

TEST_F(IOSQuonPlatformCallbackTest, AnswerFromAnotherThreadRunsOnTheMainThread) {
    std::thread::id calledOn;
    receiver->SetCallback("FacebookShareResponse", [&](const std::string&) { calledOn = std::this_thread::get_id(); });
    // Calls Callback directly, bypassing SendMessage, so that the answer really arrives on another
    // thread. The join ensures it is queued before the frame is stepped.
    std::thread native([&] { receiver->Callback("FacebookShareResponse", "shared"); });
    native.join();
    StepFrames(1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(IOSQuonPlatformCallbackTest, LaterRegistrationReplacesTheWaitingCallback) {
    std::vector<std::string> heard;
    receiver->SetCallback("LoginResponse", [&](const std::string&) { heard.push_back("first"); });
    receiver->SetCallback("LoginResponse", [&](const std::string&) { heard.push_back("second"); });
    NativeReply("LoginResponse", "x");
    StepFrames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"second"});
}

} // namespace
} // namespace Tech::Vesk::Platform
