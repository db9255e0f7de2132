/*
 * Supplies a handler's default text form from its type.
 */
#include "lite/msg/IMsgHandler.h"

#include "lite/core/TypeName.h"

namespace Tech::Vesk::Msg {

std::string IMsgHandler::ToString() const { return QualifiedTypeNameOf(*this); }

} // namespace Tech::Vesk::Msg
