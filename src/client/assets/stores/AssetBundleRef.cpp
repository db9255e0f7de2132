/*
 * Hands the reference itself to its dispose callback and logs an exception from it instead of
 * passing it on; without a callback, Dispose does nothing.
 */
#include "client/assets/stores/AssetBundleRef.h"

#include "client/assets/stores/AssetBundleWrapper.h"
#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

void AssetBundleRef::Dispose() {
    if (!onDispose_) return;
    try {
        onDispose_(shared_from_this());
    } catch (...) {
        Logger::Log::Error("Dispose AssetBundleRef " + (Target ? Target->Name() : std::string()) + " error : " +
                           ExceptionMessage(std::current_exception()));
    }
}

} // namespace Tech::Vesk::Client::Assets
