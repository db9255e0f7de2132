/*
 * Clears the state of all facades through one FacadeContexts call.
 */
#include "common/ResetFacades.h"

#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Testing {

void ResetFacades() { FacadeContexts::ResetAll(); }

} // namespace Tech::Vesk::Testing
