// The hot-update module "Assembly-Update": what it registers when the
// runtime loads it.
#include "UpdateView.h"
#include "client/core/ComponentTypes.h"
#include "runtime/ModuleExport.h"

VESK_CODE_MODULE("Assembly-Update",
                 "Cxx.Runtime.dll Cxx.StdLib.dll Assembly-Main.dll VeskClient.dll Engine.AssetBundle.dll Engine.Core.dll") {
    Tech::Vesk::Client::RegisterComponentType<Game::UpdateView, Engine::Component>("UpdateView")
        .Field("title", &Game::UpdateView::title, &Game::UpdateView::setTitle)
        .Message("SetLoadedBundles", &Game::UpdateView::SetLoadedBundles);
}
