#pragma once
// EngineLogCapture: records every line of the engine log (Engine::Debug)
// while it lives, beside the console echo and any other sink. The engine's
// own tests use it, and so do tests of framework code that logs through the
// engine's appender ("[ERROR] ..." lines). Engine-only: no framework headers.

#include <string>

#include "common/CapturedLog.h"
#include "engine/Debug.h"

namespace Tech::Vesk::Testing {

/// One recorded engine log line.
struct EngineLogLine {
    Engine::LogSeverity type = Engine::LogSeverity::Info;
    std::string message;
};

/// RAII sink on the engine log (thread-safe).
class EngineLogCapture : public CapturedLog<EngineLogLine> {
public:
    EngineLogCapture();
    ~EngineLogCapture();
    EngineLogCapture(const EngineLogCapture&) = delete;
    EngineLogCapture& operator=(const EngineLogCapture&) = delete;

private:
    int token_ = 0;
};

} // namespace Tech::Vesk::Testing
