#pragma once
// A code module's description of itself (written by VESK_CODE_MODULE into
// its "vesk_module" section): its name, the host modules it was built
// against and its ABI.
//
//   vesk-module 1
//   name Assembly-Update
//   uses Assembly-Main.dll VeskClient.dll
//   compiler gcc 12
//   stdlib libstdc++ 12 cxx11
//   interface 1

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Abi.h"

namespace Runtime {

struct ModuleDescription {
    std::string name;               ///< e.g. "Assembly-Update"
    std::vector<std::string> uses;  ///< host modules, e.g. "VeskClient.dll"
    AbiFingerprint abi;
};

/// Reads a module description; nothing, with the reason in `error`, when
/// it is damaged or incomplete.
std::optional<ModuleDescription> ReadModuleDescription(std::string_view text, std::string& error);

} // namespace Runtime
