#pragma once
// The run functions of the tool's commands, one file each.

#include "Cli.h"

namespace Tech::Vesk::Cli {

} // namespace Tech::Vesk::Cli
