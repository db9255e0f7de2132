#include "lite/core/EventSource.h"

#include "lite/log/Log.h"

namespace Tech::Vesk {

void EventSourceBase::Clear() {
    if (isLock()) isClear_ = true;
    else clear();
}

void EventSourceBase::endSend() {
    if (--sendDepth_ == 0) checkQueue();
}

void EventSourceBase::reportSendError(const std::exception_ptr& ex) { Logger::Log::Error("Send Event Error", ex); }

} // namespace Tech::Vesk
