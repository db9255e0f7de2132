#pragma once
// MsgListener: the listener type of message dispatchers, a delegate that
// takes the message (null for a name-only send) and returns nothing.
//
//   dispatcher.AddListener("Click", MsgListener::Bind<&Board::OnClick>(board));
//   dispatcher.AddListener("Click", MsgListener::Bind<&Board::OnClick>(board), true);  // weak
//
// It is the framework's Delegate itself, not a wrapper: two listeners are the
// same listener when they have the same target and the same method, which
// is exactly the delegate's identity, and a weak registration keeps the
// delegate's weak form (same identity, target held weakly).

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Msg {

class MsgData;

/// A callable taking one message (which may be null).
using MsgListener = Delegate<void(MsgData*)>;

} // namespace Tech::Vesk::Msg
