/*
 * Registers the test components and their bases with the type registry, which run-time creation
 * and lookup through type descriptors rely on.
 */
#include "client/entity/EntityTestComs.h"

#include "lite/core/TypeRegistry.h"

namespace EntityTests {

using Tech::Vesk::Client::Entity::AEntityCom;

VESK_TYPE(ProbeCom, AEntityCom);
VESK_TYPE(BaseCom, AEntityCom);
VESK_TYPE(DerivedCom, BaseCom, IScorable);
VESK_TYPE(OtherCom, AEntityCom);
VESK_TYPE(ThrowingCom, AEntityCom);
VESK_TYPE(NoDefaultCom, AEntityCom);
VESK_TYPE(FailingCom, AEntityCom);

} // namespace EntityTests
