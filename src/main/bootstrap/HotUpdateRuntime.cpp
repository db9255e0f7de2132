/*
 * Creates the code runtime on first use and keeps it in the facade's state, built with the public
 * key compiled into the program. Current() asks TrustedKey() for that key, so a malformed setting
 * surfaces at the first request for the runtime.
 */
#include "main/bootstrap/HotUpdateRuntime.h"

#include <memory>
#include <stdexcept>

#include "lite/core/FacadeContext.h"

#ifndef VESK_MODULE_PUBLIC_KEY
#error "VESK_MODULE_PUBLIC_KEY must be defined by the build (cmake/VeskModuleKeys.cmake)"
#endif

namespace Tech::Vesk::Bootstrap {

namespace {

struct HotUpdateRuntimeState {
    static constexpr FacadeInfo Facade{"HotUpdateRuntime", FacadeLayer::Main, FacadeThreads::Main};
    std::unique_ptr<::Runtime::CodeRuntime> runtime;
};

HotUpdateRuntimeState& state() { return FacadeContext<HotUpdateRuntimeState>::Get(); }

} // namespace

const ::Runtime::Ed25519PublicKey& HotUpdateRuntime::TrustedKey() {
    // Parsed once and kept for the process. If parsing throws, the static stays uninitialised and
    // the next call tries again.
    static const ::Runtime::Ed25519PublicKey key = [] {
        const auto parsed = ::Runtime::Ed25519PublicKey::FromHex(VESK_MODULE_PUBLIC_KEY);
        // The configure step checks the setting's form; this guards a hand-made build.
        if (!parsed) throw std::logic_error("VESK_MODULE_PUBLIC_KEY is not 64 hex digits: set it to the build's public key");
        return *parsed;
    }();
    return key;
}

::Runtime::CodeRuntime& HotUpdateRuntime::Current() {
    auto& s = state();
    // If construction throws, the pointer stays null, so a later call starts afresh.
    if (!s.runtime) s.runtime = std::make_unique<::Runtime::CodeRuntime>(TrustedKey());
    return *s.runtime;
}

} // namespace Tech::Vesk::Bootstrap
