#pragma once
// The run functions of the tool's commands, one file each.

#include "Cli.h"

namespace Tech::Vesk::Cli {

/// vesk save: inspect, decode and encode a copied save archive.
int RunSaveCommand(Args args, std::ostream& out, std::ostream& err);

} // namespace Tech::Vesk::Cli
