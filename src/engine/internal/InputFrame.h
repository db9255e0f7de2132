#pragma once
// The player's side of input. Not part of the public interface.

namespace Engine::detail {

/// Makes the input state of a new frame: last frame's ended touches leave,
/// the script's due lines are queued, and the queued device events are
/// applied (player step 0). `frame` is the new frame's number and
/// `realtime` its real time since start-up.
void beginInputFrame(unsigned frame, double realtime);

} // namespace Engine::detail
