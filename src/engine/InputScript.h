#pragma once
// Recorded input: a text of device events, one per line, each with the frame
// or the time at which it happens (docs/INPUT_SCRIPT.md):
//
//   # a tap, then a two-frame drag
//   10      touch-down 0  540 960
//   +3      touch-up   0  540 960
//   1.5s    touch-down 0  200 300
//   +1      touch-move 0  260 300
//   +1      touch-up   0  320 300
//
// InputDevice::Play plays one; on the manual clock a script plays the same
// way every time. InputDevice::SetRecorder hears what frames applied, which
// an InputScript written with absolute frames replays exactly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"

namespace Engine {

class InputScript {
public:
    /// When a line plays: at a frame (Time::frameCount), or at the first
    /// frame whose real time since start-up has reached some seconds;
    /// `relative` counts from the moment the line before it played.
    struct When {
        enum class Unit { Frame, Second };
        Unit unit = Unit::Frame;
        bool relative = false;
        std::uint32_t frames = 0;  ///< Frame: the frame number, >= 1 unless relative
        double seconds = 0.0;      ///< Second: >= 0

        static When AtFrame(std::uint32_t frame) { return {Unit::Frame, false, frame, 0.0}; }
        static When FramesLater(std::uint32_t frames) { return {Unit::Frame, true, frames, 0.0}; }
        static When AtSecond(double seconds) { return {Unit::Second, false, 0, seconds}; }
        static When SecondsLater(double seconds) { return {Unit::Second, true, 0, seconds}; }
        bool operator==(const When&) const = default;
    };

    struct Line {
        When when;
        DeviceEvent event;
        bool operator==(const Line&) const = default;
    };

    /// Scripts larger than this are refused before they are read.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    /// Reads a script. A fault gives none, and `error` says which line is
    /// wrong and how ("line 3: unknown kind 'tuch-down'; ...").
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    /// Reads the script in `file` (at most kMaxFileSize bytes).
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);

    /// Appends a line. Throws std::invalid_argument for a line that Parse
    /// would refuse (frame 0, negative seconds, an event InputDevice::Push refuses).
    void Add(When when, const DeviceEvent& event);

    const std::vector<Line>& lines() const noexcept { return lines_; }
    bool empty() const noexcept { return lines_.empty(); }

    /// The script as Parse reads it, one line per event; positions keep
    /// every bit, so the text reads back as the same script.
    std::string ToText() const;
    /// Writes ToText() to `file`; false, with the reason in `error`, when it cannot.
    bool Save(const std::filesystem::path& file, std::string& error) const;

    bool operator==(const InputScript&) const = default;

private:
    std::vector<Line> lines_;
};

} // namespace Engine
