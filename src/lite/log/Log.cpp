#include "lite/log/Log.h"

#include <atomic>
#include <mutex>
#include <string>

#include "lite/core/Exception.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/ConsoleOutput.h"
#include "lite/log/LoggerUtils.h"
#include "lite/log/SimpleLogger.h"

namespace Tech::Vesk::Logger {

namespace {

using AppenderList = std::vector<std::shared_ptr<ILogAppender>>;

// The appender list is immutable once published. Readers load the current
// list without a lock; writers publish a changed copy. A replaced list is
// retired, not freed, because another thread may still be walking it; the
// list changes only a few times per run (start-up, tests), so the retired
// copies stay few. A reset frees them with the state: it runs when no other
// thread logs.
struct LogState {
    static constexpr FacadeInfo Facade{"Log", FacadeLayer::Lite, FacadeThreads::Any};

    LogState() = default;
    LogState(const LogState&) = delete;
    LogState& operator=(const LogState&) = delete;
    ~LogState() { delete appenders.load(std::memory_order_relaxed); }

    std::atomic<const AppenderList*> appenders{
        new AppenderList{std::make_shared<SimpleLogger>()}};
    std::mutex writeLock; // serialises writers only; records never take it
    std::vector<std::unique_ptr<const AppenderList>> retired;
    std::atomic<std::int32_t> mask{static_cast<std::int32_t>(Log::LOG_TYPE_ALL)};
    std::atomic<bool> debugEnabled{true};
    std::atomic<bool> infoEnabled{true};
    std::atomic<bool> warnEnabled{true};
    std::atomic<bool> errorEnabled{true};
};

// Never destroyed at exit: destructors of other static objects may still log.
LogState& state() { return FacadeContext<LogState>::Get(); }

const AppenderList& currentList() { return *state().appenders.load(std::memory_order_acquire); }

template <class F>
void updateList(F&& change) {
    LogState& s = state();
    std::lock_guard guard(s.writeLock);
    const AppenderList* old = s.appenders.load(std::memory_order_relaxed);
    auto next = std::make_unique<AppenderList>(*old);
    change(*next);
    s.appenders.store(next.release(), std::memory_order_release);
    s.retired.emplace_back(old);
}

void reportAppenderFailure(const std::exception_ptr& failure) {
    ExceptionInfo info = DescribeException(failure);
    WriteConsoleLine(info.message + '\n' + info.stackText);
}

} // namespace

bool Log::accepts(VeskLogType type) {
    return HasAny(type, static_cast<VeskLogType>(state().mask.load(std::memory_order_relaxed)));
}

void Log::Debug(std::string_view msg, Location loc) { Record(VeskLogType::Debug, msg, nullptr, loc); }

void Log::Info(std::string_view msg, Location loc) { Record(VeskLogType::Info, msg, nullptr, loc); }

void Log::Warn(std::string_view msg, Location loc) { Record(VeskLogType::Warn, msg, nullptr, loc); }

void Log::Error(std::string_view msg, const std::exception_ptr& ex, Location loc) {
    Record(VeskLogType::Error, msg, ex, loc);
}

void Log::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex, Location loc) {
    if (!accepts(type)) return;
    LoggerUtils::CallerScope caller(loc);
    // The length is read again at every step, so an appender added by an
    // appender during this record still receives it.
    for (size_t i = 0;; ++i) {
        const AppenderList& list = currentList();
        if (i >= list.size()) break;
        ILogAppender* appender = list[i].get(); // kept alive by the list, which is never freed
        if (!appender) continue;
        try {
            appender->Record(type, msg, ex);
        } catch (...) {
            reportAppenderFailure(std::current_exception());
        }
    }
}

void Log::SetAppender(std::shared_ptr<ILogAppender> appender) {
    updateList([&](AppenderList& list) {
        list.clear();
        list.push_back(appender);
    });
}

void Log::AddAppender(std::shared_ptr<ILogAppender> appender) {
    updateList([&](AppenderList& list) { list.push_back(appender); });
}

std::vector<std::shared_ptr<ILogAppender>> Log::Appenders() { return currentList(); }

VeskLogType Log::LogMask() { return static_cast<VeskLogType>(state().mask.load(std::memory_order_relaxed)); }

void Log::SetLogMask(VeskLogType mask) {
    LogState& s = state();
    s.mask.store(static_cast<std::int32_t>(mask), std::memory_order_relaxed);
    s.debugEnabled.store(HasAny(mask, VeskLogType::Debug), std::memory_order_relaxed);
    s.infoEnabled.store(HasAny(mask, VeskLogType::Info), std::memory_order_relaxed);
    s.warnEnabled.store(HasAny(mask, VeskLogType::Warn), std::memory_order_relaxed);
    s.errorEnabled.store(HasAny(mask, VeskLogType::Error), std::memory_order_relaxed);
}

bool Log::DebugEnabled() { return state().debugEnabled.load(std::memory_order_relaxed); }
void Log::SetDebugEnabled(bool enabled) { state().debugEnabled.store(enabled, std::memory_order_relaxed); }
bool Log::InfoEnabled() { return state().infoEnabled.load(std::memory_order_relaxed); }
void Log::SetInfoEnabled(bool enabled) { state().infoEnabled.store(enabled, std::memory_order_relaxed); }
bool Log::WarnEnabled() { return state().warnEnabled.load(std::memory_order_relaxed); }
void Log::SetWarnEnabled(bool enabled) { state().warnEnabled.store(enabled, std::memory_order_relaxed); }
bool Log::ErrorEnabled() { return state().errorEnabled.load(std::memory_order_relaxed); }
void Log::SetErrorEnabled(bool enabled) { state().errorEnabled.store(enabled, std::memory_order_relaxed); }

} // namespace Tech::Vesk::Logger
