/*
 * Sets each flag before its hook runs, so nested calls, and calls after a throwing hook, do
 * nothing.
 */
#include "main/bootstrap/LifeCycleObj.h"

namespace Tech::Vesk::Bootstrap {

void LifeCycleObj::Init() {
    if (isInited_) return;
    isInited_ = true;
    OnInit();
}

void LifeCycleObj::Destroy() {
    if (isDestroyed_) return;
    isDestroyed_ = true;
    OnDestroy();
}

} // namespace Tech::Vesk::Bootstrap
