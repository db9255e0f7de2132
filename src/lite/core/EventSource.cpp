/*
 * Logs listener failures here, so the template header needs no logger.
 */
#include "lite/core/EventSource.h"

#include "lite/log/Log.h"

namespace Tech::Vesk {

void EventSourceBase::reportSendError(const std::exception_ptr& ex) { Logger::Log::Error("Send Event Error", ex); }

} // namespace Tech::Vesk
