#pragma once
// Clang's thread-safety analysis for mutex-guarded state. Under clang with
// -Wthread-safety the compiler checks that a `VESK_GUARDED_BY(m)` member is
// only touched while `m` is held; other compilers see plain code.
//
//   Mutex lock_;
//   std::deque<Task> tasks_ VESK_GUARDED_BY(lock_);
//   void drain() VESK_REQUIRES(lock_);
//   ...
//   LockGuard guard(lock_);   // checked scope
//
// libstdc++'s std::mutex carries no annotations, so the guarded state uses
// `Mutex`, a std::mutex that names itself a capability.

#include <mutex>

#if defined(__clang__)
#define VESK_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VESK_THREAD_ATTRIBUTE(x)
#endif

#define VESK_CAPABILITY(name) VESK_THREAD_ATTRIBUTE(capability(name))
#define VESK_SCOPED_CAPABILITY VESK_THREAD_ATTRIBUTE(scoped_lockable)
#define VESK_GUARDED_BY(m) VESK_THREAD_ATTRIBUTE(guarded_by(m))
#define VESK_PT_GUARDED_BY(m) VESK_THREAD_ATTRIBUTE(pt_guarded_by(m))
#define VESK_REQUIRES(...) VESK_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define VESK_EXCLUDES(...) VESK_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define VESK_ACQUIRE(...) VESK_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define VESK_RELEASE(...) VESK_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define VESK_TRY_ACQUIRE(...) VESK_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define VESK_RETURN_CAPABILITY(x) VESK_THREAD_ATTRIBUTE(lock_returned(x))
#define VESK_NO_THREAD_SAFETY_ANALYSIS VESK_THREAD_ATTRIBUTE(no_thread_safety_analysis)

namespace Tech::Vesk {

/// A std::mutex the analysis knows as a capability.
class VESK_CAPABILITY("mutex") Mutex {
public:
    void lock() VESK_ACQUIRE() { m_.lock(); }
    void unlock() VESK_RELEASE() { m_.unlock(); }
    bool try_lock() VESK_TRY_ACQUIRE(true) { return m_.try_lock(); }
    /// The plain mutex, for std::condition_variable; the analysis does not follow it.
    std::mutex& native() { return m_; }

private:
    std::mutex m_;
};

/// Holds a Mutex for its scope.
class VESK_SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Mutex& m) VESK_ACQUIRE(m) : m_(m) { m_.lock(); }
    ~LockGuard() VESK_RELEASE() { m_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Mutex& m_;
};

} // namespace Tech::Vesk
