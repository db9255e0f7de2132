#pragma once
// IMsgHandler: what a dispatcher stores for one registration.

#include <optional>
#include <string>

#include "lite/msg/MsgListener.h"

namespace Tech::Vesk::Msg {

/// One registration of a listener under a message name.
class IMsgHandler {
public:
    virtual ~IMsgHandler() = default;

    /// Calls the listener with `msg`; false makes the dispatcher drop this registration.
    virtual bool Execute(MsgData* msg) = 0;
    /// Whether this registration is for `handler`.
    virtual bool IsSameHandler(const MsgListener& handler) const = 0;
    /// The free-form label given at registration, or none.
    virtual const std::optional<std::string>& Info() const = 0;
    /// The handler's text form: its qualified class name.
    virtual std::string ToString() const;
};

} // namespace Tech::Vesk::Msg
