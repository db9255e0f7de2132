/*
 * Tests the engine's calls into Java against fakes written in C++, so no Java machine is involved.
 * A fake class is registered by name, its static getInstance hands out a bridge object, and the
 * tests call that object's methods by name with typed arguments and results. Failures arrive as
 * JavaException with the text of the matching Java error. A proxy goes the other way: it is handed
 * to the bridge and then called from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PlayerFixture.h"
#include "engine/Java.h"

namespace EngineTests {
namespace {

using Engine::JavaException;
using Engine::JavaObject;
using Engine::JavaProxy;
using Engine::JavaValue;

// A Java object that records its calls and answers a few methods.
class FakeBridge final : public JavaObject {
public:
    // The class name given here comes back in the message of a missing method.
    FakeBridge() : JavaObject("com.example.Bridge") {}

    std::vector<std::string> calls;
    // Shared ownership keeps the proxy alive as long as the bridge may call it.
    std::shared_ptr<JavaProxy> listener;

    // Notes the call before looking at the name, so an unknown method is recorded too. The note
    // holds the kinds of the arguments, not their values, because the tests care about how C++
    // types are mapped.
    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        std::string call(method);
        for (const auto& a : args) call.append(" ").append(Engine::JavaKindName(a));
        calls.push_back(call);
        if (method == "Count") return int32_t{3};
        if (method == "Name") return std::string("bridge");
        if (method == "Nothing") return {};
        // The number of arguments is part of the match, so a wrong count falls through to the
        // missing method below. std::get throws if the argument is of another kind than a proxy.
        if (method == "SetListener" && args.size() == 1) {
            listener = std::get<std::shared_ptr<JavaProxy>>(args[0]);
            return {};
        }
        if (method == "Log" || method == "Mixed") return {};
        throw NoSuchMethod(method, args.size());
    }
};

// Stands for the static side of the class and so carries the same name as the bridge.
class FakeStatics final : public JavaObject {
public:
    FakeStatics() : JavaObject("com.example.Bridge") {}
    // Made once, so repeated calls of getInstance return the same object and a test can look at
    // its records directly.
    std::shared_ptr<FakeBridge> instance = std::make_shared<FakeBridge>();
    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        // The pointer is converted to the base type first, since JavaValue carries objects as
        // JavaObject and not as the fake's own type.
        if (method == "getInstance" && args.empty()) return std::shared_ptr<JavaObject>(instance);
        throw NoSuchMethod(method, args.size());
    }
};

class Listener final : public JavaProxy {
public:
    Listener() : JavaProxy("com.example.IListener") {}
    std::atomic<int> calls{0};
    // A plain field, unlike the atomic counter: a test may read it only after joining the thread
    // that wrote it.
    std::thread::id thread;
    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) override {
        if (method != "OnReply" || args.size() != 1) throw JavaException("no such proxy method");
        thread = std::this_thread::get_id();
        ++calls;
        return {};
    }
};

class JavaTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The fixture's own SetUp runs first; statics already exists by then, as members are built
        // with the test object.
        Engine::JavaRegistry::RegisterClass("com.example.Bridge", statics);
    }
    std::shared_ptr<FakeStatics> statics = std::make_shared<FakeStatics>();
};

TEST_F(JavaTest, StaticFactoryHandsOutTheObjectThatTakesCallsByName) {
    auto bridge = Engine::JavaClass("com.example.Bridge").CallStatic<std::shared_ptr<JavaObject>>("getInstance");
    ASSERT_EQ(bridge, statics->instance);
    // One argument per kind: String, int, long, boolean, float, double. The literal has to arrive
    // as a String although a char pointer also converts to bool in C++.
    bridge->Call("Log", "text", 7, int64_t{8}, true, 0.5f, 0.25);
    EXPECT_EQ(bridge->Call<int32_t>("Count"), 3);
    EXPECT_EQ(bridge->Call<std::string>("Name"), "bridge");
    // An empty result read as an object becomes a null pointer, not an error.
    EXPECT_EQ(bridge->Call<std::shared_ptr<JavaObject>>("Nothing"), nullptr);
    EXPECT_EQ(statics->instance->calls,
              (std::vector<std::string>{"Log String int long boolean float double", "Count", "Name", "Nothing"}));
}

// Covers three places a call can fail: finding the class, finding the method, and converting the
// result. FAIL leaves the test without throwing, so the catch blocks cannot swallow it.
TEST_F(JavaTest, FailuresOfTheJavaSideReachTheCaller) {
    auto bridge = Engine::JavaClass("com.example.Bridge").CallStatic<std::shared_ptr<JavaObject>>("getInstance");
    try {
        Engine::JavaClass("com.example.Missing").CallStatic("getInstance");
        FAIL() << "a missing class answered";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.example.Missing");
    }
    try {
        bridge->Call("Fly", 1);
        FAIL() << "a missing method answered";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.NoSuchMethodError: no method 'Fly' with 1 arguments in class com.example.Bridge");
    }
    // The method itself runs and returns "bridge"; the error arises when that String is asked for
    // as an int32_t.
    try {
        (void)bridge->Call<int32_t>("Name");
        FAIL() << "a String came back as an int";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassCastException: Name returned a String, not int");
    }
}

TEST_F(JavaTest, ProxyReceivesTheJavaSidesCallsOnItsThread) {
    auto bridge = Engine::JavaClass("com.example.Bridge").CallStatic<std::shared_ptr<JavaObject>>("getInstance");
    auto listener = std::make_shared<Listener>();
    bridge->Call("SetListener", listener);
    ASSERT_EQ(statics->instance->listener, listener);
    // The vector is a temporary that lives until Invoke returns, long enough for the span made
    // from it.
    std::thread javaThread([&] { statics->instance->listener->Invoke("OnReply", std::vector<JavaValue>{std::string("ok")}); });
    // The id must be taken before the join, because a joined thread reports the id of no thread.
    const auto javaId = javaThread.get_id();
    // Joining also makes the thread's writes visible here, so the listener's fields can be read
    // afterwards.
    javaThread.join();
    EXPECT_EQ(listener->calls.load(), 1);
    EXPECT_EQ(listener->thread, javaId);
}

// An unknown class is reported by an exception, not by a null result.
TEST_F(JavaTest, ClearedRegistryKnowsNoClass) {
    Engine::JavaRegistry::Clear();
    EXPECT_THROW(Engine::JavaRegistry::FindClass("com.example.Bridge"), JavaException);
}

} // namespace
} // namespace EngineTests
