// Input scripts: any text gives a script or an error naming one of its
// lines, never an exception; a script read, or made line by line with Add
// from any event and moment Add accepts, is written by ToText as a text that
// reads back as the same script, bit for bit.
//
// Input: a mode byte, then either the script text (even) or lines to Add
// (odd): per line a kind byte, a moment byte, four bytes of its count,
// finger or button, key and three floats as raw bits.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "engine/InputScript.h"

using Engine::DeviceEvent;
using Engine::InputScript;
using Tech::Vesk::Fuzz::Check;
using Tech::Vesk::Fuzz::Quoted;

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Equal to the last bit: -0 is not 0 here.
// Every key a script names, and some codes of none.
constexpr Engine::KeyCode kKeys[] = {
    Engine::KeyCode::Backspace, Engine::KeyCode::Tab,       Engine::KeyCode::Return,     Engine::KeyCode::Escape,
    Engine::KeyCode::Space,     Engine::KeyCode::Alpha0,    Engine::KeyCode::Alpha9,     Engine::KeyCode::A,
    Engine::KeyCode::Z,         Engine::KeyCode::Delete,    Engine::KeyCode::UpArrow,    Engine::KeyCode::LeftArrow,
    Engine::KeyCode::F1,        Engine::KeyCode::F12,       Engine::KeyCode::None,       static_cast<Engine::KeyCode>(96)};

bool sameBits(const InputScript& a, const InputScript& b) {
    if (a.lines().size() != b.lines().size()) return false;
    for (std::size_t i = 0; i < a.lines().size(); ++i) {
        const InputScript::Line& x = a.lines()[i];
        const InputScript::Line& y = b.lines()[i];
        if (!(x == y) || bits(x.when.seconds) != bits(y.when.seconds) || bits(x.event.position.x) != bits(y.event.position.x) ||
            bits(x.event.position.y) != bits(y.event.position.y) || bits(x.event.scroll) != bits(y.event.scroll))
            return false;
    }
    return true;
}

void checkRoundTrip(const InputScript& script, std::string_view from) {
    const std::string text = script.ToText();
    std::string error;
    const std::optional<InputScript> back = InputScript::Parse(text, error);
    Check(back.has_value(), "the text of a script does not read: " + error + "\ntext: " + Quoted(text) + "\nfrom: " + Quoted(from));
    Check(sameBits(*back, script), "the text of a script reads as another script: " + Quoted(text) + "\nfrom: " + Quoted(from));
    Check(back->ToText() == text, "a script read from its text writes another text: " + Quoted(text));
}

void fromText(std::string_view text) {
    std::string error;
    std::optional<InputScript> script;
    try {
        script = InputScript::Parse(text, error);
    } catch (const std::exception& e) {
        Check(false, std::string("Parse threw: ") + e.what() + " on " + Quoted(text));
    }
    if (!script) {
        int lines = 1;
        for (char c : text) lines += c == '\n' ? 1 : 0;
        int line = 0;
        Check(std::sscanf(error.c_str(), "line %d: ", &line) == 1 && line >= 1 && line <= lines,
              "a refusal names no line of the text: " + Quoted(error));
        return;
    }
    checkRoundTrip(*script, text);
    // The same lines added one by one make the same script.
    InputScript rebuilt;
    for (const InputScript::Line& line : script->lines()) {
        try {
            rebuilt.Add(line.when, line.event);
        } catch (const std::invalid_argument& e) {
            Check(false, std::string("Add refused a line that Parse read: ") + e.what() + " from " + Quoted(text));
        }
    }
    Check(sameBits(rebuilt, *script), "the lines added one by one make another script");
}

void fromLines(Tech::Vesk::Fuzz::FuzzInput& input) {
    InputScript script;
    while (!input.Empty()) {
        const auto kind = static_cast<DeviceEvent::Kind>(input.Int(0, 9));
        const std::uint8_t moment = input.Byte();
        const auto count = static_cast<std::uint32_t>(input.Bits(4));
        InputScript::When when;
        switch (moment % 4) {
            case 0: when = InputScript::When::AtFrame(count); break;
            case 1: when = InputScript::When::FramesLater(count); break;
            case 2: when = InputScript::When::AtSecond(std::bit_cast<double>(input.Bits(8))); break;
            default: when = InputScript::When::SecondsLater(std::bit_cast<double>(input.Bits(8))); break;
        }
        const int id = static_cast<std::int8_t>(input.Byte());
        const std::uint8_t keyByte = input.Byte();
        const auto key = keyByte < 240 ? kKeys[keyByte % std::size(kKeys)] : static_cast<Engine::KeyCode>(input.Bits(2));
        const Engine::Vector2 at{std::bit_cast<float>(static_cast<std::uint32_t>(input.Bits(4))),
                                 std::bit_cast<float>(static_cast<std::uint32_t>(input.Bits(4)))};
        DeviceEvent event;
        switch (kind) {
            case DeviceEvent::Kind::MouseMove: event = DeviceEvent::OfMouse(kind, 0, at); break;
            case DeviceEvent::Kind::MouseDown:
            case DeviceEvent::Kind::MouseUp: event = DeviceEvent::OfMouse(kind, id, at); break;
            case DeviceEvent::Kind::Scroll: event = DeviceEvent::OfScroll(at.x); break;
            case DeviceEvent::Kind::KeyDown:
            case DeviceEvent::Kind::KeyUp: event = DeviceEvent::OfKey(kind, key); break;
            default: event = DeviceEvent::OfTouch(kind, id, at); break;
        }
        try {
            script.Add(when, event);
        } catch (const std::invalid_argument&) {
            continue; // an event or moment that no script holds
        }
    }
    checkRoundTrip(script, "lines added");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Tech::Vesk::Fuzz::FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) fromText(input.Rest());
    else fromLines(input);
    return 0;
}
