#include "main/bootstrap/HotUpdateRuntime.h"

#include <memory>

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
    // The build checks the setting's form, so this cannot fail at run time.
    static const ::Runtime::Ed25519PublicKey key = *::Runtime::Ed25519PublicKey::FromHex(VESK_MODULE_PUBLIC_KEY);
    return key;
}

::Runtime::CodeRuntime& HotUpdateRuntime::Current() {
    auto& s = state();
    if (!s.runtime) s.runtime = std::make_unique<::Runtime::CodeRuntime>(TrustedKey());
    return *s.runtime;
}

} // namespace Tech::Vesk::Bootstrap
