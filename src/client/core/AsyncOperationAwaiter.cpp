/*
 * Ties the operation's completion event to the stored continuation through the shared state.
 */
#include "client/core/AsyncOperationAwaiter.h"

namespace Tech::Vesk::Client {

AsyncOperationAwaiter::AsyncOperationAwaiter(std::shared_ptr<Engine::AsyncOperation> operation)
    : asyncOp(std::move(operation)) {
    if (!asyncOp) return;
    asyncOp->AddCompleted([state = state_](Engine::AsyncOperation& op) { onRequestCompleted(*state, op); });
}

void AsyncOperationAwaiter::onRequestCompleted(State& state, Engine::AsyncOperation&) {
    if (!state.continuation) return;
    // Emptied before the call, so a new continuation stored during it is not wiped afterwards.
    auto continuation = std::move(state.continuation);
    state.continuation = {};
    continuation();
}

} // namespace Tech::Vesk::Client
