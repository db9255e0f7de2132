/*
 * Converts input scripts between text and a list of lines, each a moment and a device event. One
 * table, kKinds, drives both directions: Parse splits a line into tokens and reads the moment and
 * then the event, while ToText writes them back in the same form. Load and Save wrap these two
 * with file access. Add accepts a line only if its text parses back to the same event. Bad text
 * and file failures come back through the error string, bad arguments to Add as an exception.
 */
#include "engine/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Engine {
namespace {

using Kind = DeviceEvent::Kind;
using When = InputScript::When;

// What each kind of line is called and what follows it.
enum class Args { FingerPosition, Position, ButtonPosition, Delta, Key };

struct KindInfo {
    Kind kind;
    const char* name;
    Args args;
    const char* usage;
};

// A new event kind needs a row here: without it Parse does not know the name and infoOf throws.
constexpr KindInfo kKinds[] = {
    {Kind::TouchDown, "touch-down", Args::FingerPosition, "touch-down FINGER X Y"},
    {Kind::TouchMove, "touch-move", Args::FingerPosition, "touch-move FINGER X Y"},
    {Kind::TouchUp, "touch-up", Args::FingerPosition, "touch-up FINGER X Y"},
    {Kind::TouchCancel, "touch-cancel", Args::FingerPosition, "touch-cancel FINGER X Y"},
    {Kind::MouseMove, "mouse-move", Args::Position, "mouse-move X Y"},
    {Kind::MouseDown, "mouse-down", Args::ButtonPosition, "mouse-down BUTTON X Y"},
    {Kind::MouseUp, "mouse-up", Args::ButtonPosition, "mouse-up BUTTON X Y"},
    {Kind::Scroll, "scroll", Args::Delta, "scroll DELTA"},
    {Kind::KeyDown, "key-down", Args::Key, "key-down KEY"},
    {Kind::KeyUp, "key-up", Args::Key, "key-up KEY"},
};

const KindInfo& infoOf(Kind kind) {
    for (const auto& info : kKinds)
        if (info.kind == kind) return info;
    throw std::logic_error("InputScript: an event kind without a name");
}

std::string kindList() {
    std::string out;
    for (const auto& info : kKinds) out += (out.empty() ? "" : ", ") + std::string(info.name);
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back to the same value,
// whatever the locale, so 0.1f becomes 0.1. Add needs this exactness to compare events with ==. On
// an error nothing is appended.
template <class N>
void appendNumber(std::string& out, N n) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, ec == std::errc() ? end : buf);
}

// The whole text must be the number: 12x fails because from_chars stops before the x. For floating
// types from_chars also takes inf and nan, which the isfinite test refuses.
template <class N>
bool parseNumber(std::string_view text, N& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<N>) return std::isfinite(out);
    return true;
}

// The views lead into the given text, which must outlive them. "10 key-down A # jump" gives three
// tokens, a blank line none. A carriage return counts as a blank, so CR LF line ends read the
// same.
std::vector<std::string_view> tokens(std::string_view line) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::string inQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

// Strips a leading + and a trailing s, then reads what is left: +0.25s becomes relative, in
// seconds, 0.25. The untouched copy is kept for the error message.
bool parseWhen(std::string_view text, When& when, std::string& error) {
    const std::string_view original = text;
    when = {};
    if (!text.empty() && text.front() == '+') {
        when.relative = true;
        text.remove_prefix(1);
    }
    if (!text.empty() && text.back() == 's') {
        when.unit = When::Unit::Second;
        text.remove_suffix(1);
        // -0 parses to a value that is not below zero, so the sign is tested as well. front() is
        // reached only after a successful parse, when the text cannot be empty.
        if (!parseNumber(text, when.seconds) || when.seconds < 0.0 || text.front() == '-') {
            error = "the time " + inQuotes(original) + " is not a number of seconds >= 0, such as 1.5s or +0.25s";
            return false;
        }
        return true;
    }
    // A plain 0 is refused because frames count from 1, but +0 is accepted and means the frame of
    // the line before.
    if (!parseNumber(text, when.frames) || (!when.relative && when.frames == 0)) {
        error = "the moment " + inQuotes(original) +
                " is neither a frame (1, 2, ...; +N for N frames later) nor a time (1.5s, +0.25s)";
        return false;
    }
    return true;
}

// t holds the moment, the kind and then the values. Parse makes sure of the first two, so t[1]
// exists and t.size() - 2 cannot wrap.
bool parseEvent(const std::vector<std::string_view>& t, DeviceEvent& event, std::string& error) {
    const KindInfo* info = nullptr;
    for (const auto& k : kKinds)
        if (t[1] == k.name) info = &k;
    if (!info) {
        error = "unknown kind " + inQuotes(t[1]) + " (" + kindList() + ")";
        return false;
    }
    const std::size_t wanted = info->args == Args::FingerPosition || info->args == Args::ButtonPosition ? 3
                               : info->args == Args::Position                                           ? 2
                                                                                                        : 1;
    // Past this test the indices used below exist. "10 touch-down 0 540" has four tokens, so two
    // values where three are wanted, and is refused.
    if (t.size() - 2 != wanted) {
        error = std::string(info->name) + " takes " + std::to_string(wanted) + " value" + (wanted > 1 ? "s" : "") +
                ", not " + std::to_string(t.size() - 2) + ": " + info->usage;
        return false;
    }
    // Fields that the kind does not use stay at their defaults, which the comparison in Add
    // depends on.
    event = {};
    event.kind = info->kind;
    auto position = [&](std::size_t at) {
        if (parseNumber(t[at], event.position.x) && parseNumber(t[at + 1], event.position.y)) return true;
        error = "the position " + inQuotes(std::string(t[at]) + " " + std::string(t[at + 1])) +
                " is not two numbers: " + info->usage;
        return false;
    };
    switch (info->args) {
        case Args::FingerPosition:
            if (!parseNumber(t[2], event.id) || event.id < 0 || event.id >= Input::kMaxFingers) {
                error = "the finger " + inQuotes(t[2]) + " is not a number 0.." + std::to_string(Input::kMaxFingers - 1);
                return false;
            }
            return position(3);
        case Args::ButtonPosition:
            if (!parseNumber(t[2], event.id) || event.id < 0 || event.id >= Input::kMouseButtons) {
                error = "the button " + inQuotes(t[2]) + " is not a number 0.." +
                        std::to_string(Input::kMouseButtons - 1) + " (0 left, 1 right, 2 middle)";
                return false;
            }
            return position(3);
        case Args::Position: return position(2);
        case Args::Delta:
            if (parseNumber(t[2], event.scroll)) return true;
            error = "the wheel delta " + inQuotes(t[2]) + " is not a number";
            return false;
        case Args::Key:
            if (auto key = KeyCodeFromName(t[2])) {
                event.key = *key;
                return true;
            }
            error = "unknown key " + inQuotes(t[2]) + " (Escape, Return, Space, Backspace, Tab, Delete, the arrows " +
                    "UpArrow..LeftArrow, A..Z, Alpha0..Alpha9, F1..F12)";
            return false;
    }
    return false;
}

// Writes only the field of the moment's own unit, in the form parseWhen reads.
void appendWhen(std::string& out, const When& when) {
    if (when.relative) out += '+';
    if (when.unit == When::Unit::Frame) {
        appendNumber(out, when.frames);
    } else {
        appendNumber(out, when.seconds);
        out += 's';
    }
}

void appendEvent(std::string& out, const DeviceEvent& e) {
    const KindInfo& info = infoOf(e.kind);
    out += info.name;
    auto position = [&] {
        out += ' ';
        appendNumber(out, e.position.x);
        out += ' ';
        appendNumber(out, e.position.y);
    };
    switch (info.args) {
        case Args::FingerPosition:
        case Args::ButtonPosition:
            out += ' ';
            appendNumber(out, e.id);
            position();
            break;
        case Args::Position: position(); break;
        case Args::Delta:
            out += ' ';
            appendNumber(out, e.scroll);
            break;
        // A key without a name leaves just the blank, and the line then fails to parse for want of
        // a value.
        case Args::Key: out += ' ' + KeyCodeName(e.key); break;
    }
}

} // namespace

// Stops at the first bad line and returns no partial script. Empty text gives an empty script, and
// on success error is left alone.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a message matches the line in an
        // editor.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // With no newline left this was the last line, and the empty text ends the loop. A newline
        // at the very end adds no extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto t = tokens(line);
        if (t.empty()) continue;
        std::string why;
        Line parsed;
        if (t.size() < 2) {
            why = "a line needs a moment and a kind, such as: 10 touch-down 0 540 960";
        } else if (parseWhen(t[0], parsed.when, why) && parseEvent(t, parsed.event, why)) {
            script.lines_.push_back(parsed);
            continue;
        }
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    const std::string name = file.string();
    std::error_code ec;
    // The error_code form reports a missing file without throwing.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read the input script '" + name + "': " + ec.message();
        return std::nullopt;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileSize) {
        error = "the input script '" + name + "' has " + std::to_string(size) + " bytes, more than the " +
                std::to_string(kMaxFileSize) + " a script may have";
        return std::nullopt;
    }
    // Binary mode keeps the bytes read in step with file_size. If the file has shrunk since, the
    // read fails instead of giving a short text.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = "cannot read the input script '" + name + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::string why;
    auto script = Parse(text, why);
    if (!script) error = name + ": " + why;
    return script;
}

void InputScript::Add(When when, const DeviceEvent& event) {
    if (when.unit == When::Unit::Frame && !when.relative && when.frames == 0)
        throw std::invalid_argument("InputScript::Add: frames count from 1");
    // Written as a negated test so that NaN, for which >= is false, is refused too.
    if (when.unit == When::Unit::Second && !(when.seconds >= 0.0 && std::isfinite(when.seconds)))
        throw std::invalid_argument("InputScript::Add: a time must be a finite number of seconds >= 0");
    // Push's checks, without touching the device's queue: a text of this
    // line must read back.
    std::string error;
    std::string text;
    appendWhen(text, when);
    text += ' ';
    appendEvent(text, event);
    auto back = Parse(text, error);
    // The comparison covers all fields: a key event with id 3 reads back with id 0 and is refused.
    // A NaN position fails earlier, as its text does not parse.
    if (!back || back->lines_.size() != 1 || !(back->lines_[0].event == event))
        throw std::invalid_argument("InputScript::Add: " + (error.empty() ? "the event does not fit a script" : error));
    lines_.push_back({when, event});
}

std::string InputScript::ToText() const {
    std::string out;
    for (const Line& line : lines_) {
        appendWhen(out, line.when);
        out += ' ';
        appendEvent(out, line.event);
        out += '\n';
    }
    return out;
}

bool InputScript::Save(const std::filesystem::path& file, std::string& error) const {
    // An existing file is emptied on opening, so its old lines are gone even if the write then
    // fails.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string text = ToText();
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is therefore
    // tested after it.
    if (out) out.close();
    if (!out) {
        error = "cannot write the input script '" + file.string() + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace Engine
