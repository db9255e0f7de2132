/*
 * Builds an error text from the list type's short name and the count, and logs it.
 */
#include "lite/core/ScalableList.h"

#include "lite/core/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Sys::detail {

void reportCountError(const std::type_info& listType, std::int32_t count) {
    Logger::Log::Error(ShortName(listType) + ".Count value error: " + std::to_string(count));
}

} // namespace Tech::Vesk::Sys::detail
