#pragma once
// HotUpdateRuntime: the hot-update code runtime of this run, which trusts
// only modules signed for the build's public key (VESK_MODULE_PUBLIC_KEY;
// by default the development key the configure step made). Main thread only.

#include "runtime/CodeRuntime.h"
#include "runtime/Ed25519.h"

namespace Tech::Vesk::Bootstrap {

class HotUpdateRuntime {
public:
    HotUpdateRuntime() = delete;

    /// The public key code modules must be signed for.
    static const ::Runtime::Ed25519PublicKey& TrustedKey();
    /// The runtime of this run, made at first use.
    static ::Runtime::CodeRuntime& Current();
};

} // namespace Tech::Vesk::Bootstrap
