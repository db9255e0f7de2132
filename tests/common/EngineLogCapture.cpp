/*
 * Feeds engine log lines into the store through a sink that co-owns it and is removed by its
 * token.
 */
#include "common/EngineLogCapture.h"

namespace Tech::Vesk::Testing {

EngineLogCapture::EngineLogCapture() {
    token_ = Engine::Debug::AddSink([store = store_](Engine::LogSeverity severity, std::string_view text) {
        store->Add({severity, std::string(text)});
    });
}

EngineLogCapture::~EngineLogCapture() { Engine::Debug::RemoveSink(token_); }

} // namespace Tech::Vesk::Testing
