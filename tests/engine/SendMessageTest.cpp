/*
 * Checks how a named message travels from a game object to the methods its components have bound
 * to that name. A static initialiser binds the names, SetUp builds a receiver with two listening
 * components and one silent one, and the handlers write to a shared list that shows who was
 * reached and in what order. SendMessage returns how many handlers were called, while mismatched
 * arguments, exceptions and missing receivers show up in the engine log.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace EngineTests {
namespace {

// Lives at namespace scope so that components created by the engine can write to it. It outlasts
// each fixture, so SetUp has to empty it.
std::vector<std::string> heard;

class Listener : public Engine::Component {
public:
    void OnText(const std::string& text) { heard.push_back(name() + " heard " + text); }
    void OnPing() { heard.push_back(name() + " pinged"); }
    void OnFail(const std::string&) { throw std::runtime_error("listener failed"); }
};

class OtherListener : public Engine::Component {
public:
    // Takes the text by value where Listener takes a const reference; both must accept the same
    // std::string argument.
    void OnText(std::string text) { heard.push_back("other heard " + text); }
};

class Silent : public Engine::Component {};

// The variable exists for its initialiser, which makes the bindings before a test sends a message.
// Its value is not read, hence the attribute.
[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<Listener>("SendMessageTestListener");
    Engine::ComponentRegistry::Describe<Listener>()
        .Message("OnText", &Listener::OnText)
        .Message("OnPing", &Listener::OnPing)
        .Message("OnFail", &Listener::OnFail);
    Engine::ComponentRegistry::Register<OtherListener>("SendMessageTestOther");
    Engine::ComponentRegistry::Describe<OtherListener>().Message("OnText", &OtherListener::OnText);
    return true;
}();

class SendMessageTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        heard.clear();
        object = Engine::GameObject::Create("Receiver");
        object->AddComponent<Listener>();
        // Sits between the two listeners to show that a component without bindings is passed over
        // and not counted: three components, but a result of 2.
        object->AddComponent<Silent>();
        object->AddComponent<OtherListener>();
    }

    std::shared_ptr<Engine::GameObject> object;
};

TEST_F(SendMessageTest, EveryReceivingComponentGetsTheArgumentInOrderOfAddition) {
    EXPECT_EQ(object->SendMessage("OnText", std::string("hello")), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"Receiver heard hello", "other heard hello"}));
    EXPECT_TRUE(engineLog().lines().empty());
}

TEST_F(SendMessageTest, MessageWithoutArgumentIgnoresAValueSentAlong) {
    EXPECT_EQ(object->SendMessage("OnPing", 42), 1);
    EXPECT_EQ(object->SendMessage("OnPing"), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Receiver pinged", "Receiver pinged"}));
}

TEST_F(SendMessageTest, ArgumentOfAnotherTypeIsReportedAndTheNextReceiverStillHearsIt) {
    // With this one, three handlers want a string. An int fits none of them, so the result is 0
    // and the log holds three reports, one for each.
    auto second = object->AddComponent<Listener>();
    EXPECT_EQ(object->SendMessage("OnText", 7), 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error,
                                     "SendMessage OnText to 'Receiver': SendMessageTestListener.OnText it takes a "))
        << engineLog().lines().front().text;
    EXPECT_EQ(engineLog().Count("SendMessage OnText to 'Receiver'"), 3);
}

TEST_F(SendMessageTest, ReceiverThatThrowsIsReportedAndTheOthersStillHearTheMessage) {
    auto other = Engine::GameObject::Create("Pair");
    other->AddComponent<Listener>();
    other->AddComponent<Listener>();
    // A handler that throws still counts as reached. Two listeners giving 2 and two log entries
    // show that the first exception did not end the delivery.
    EXPECT_EQ(other->SendMessage("OnFail", std::string("x")), 2);
    EXPECT_EQ(engineLog().Count("SendMessage OnFail to 'Pair': SendMessageTestListener.OnFail threw: listener failed"), 2);
}

TEST_F(SendMessageTest, MissingReceiverIsAnErrorOnlyWhenOneIsRequired) {
    EXPECT_EQ(object->SendMessage("OnNothing", std::string("x")), 0);
    EXPECT_TRUE(engineLog().Contains(Engine::LogSeverity::Error, "SendMessage OnNothing has no receiver on 'Receiver'"));
    // Clears the error from the first send, so the empty log below speaks for the second send
    // alone.
    engineLog().Clear();
    EXPECT_EQ(object->SendMessage("OnNothing", {}, Engine::SendMessageOptions::DontRequireReceiver), 0);
    EXPECT_TRUE(engineLog().lines().empty());
}

TEST_F(SendMessageTest, InactiveOrDestroyedObjectsReceiveNothing) {
    object->SetActive(false);
    EXPECT_EQ(object->SendMessage("OnText", std::string("hidden"), Engine::SendMessageOptions::DontRequireReceiver), 0);
    object->SetActive(true);
    // The immediate form makes the component disappear before the next send, which leaves one
    // receiver. The list then holds one entry, so "hidden" was not delivered late either.
    Engine::DestroyImmediate(object->GetComponent<Listener>());
    EXPECT_EQ(object->SendMessage("OnText", std::string("after")), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"other heard after"}));
}

} // namespace
} // namespace EngineTests
