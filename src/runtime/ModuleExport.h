#pragma once
// What a code module declares about itself, for the one .cpp of the module
// that names it:
//
//   #include "runtime/ModuleExport.h"
//
//   VESK_CODE_MODULE("Assembly-Update", "Assembly-Main.dll VeskClient.dll") {
//       // runs once, when the module is loaded: register its types here
//   }
//
// The first argument is the module's name, the second the host modules it
// was built against (separated by spaces), whose metadata must be loaded
// before it. The macro puts the module's description (its name, those
// modules and the ABI of the compiler that builds it) into the ELF section
// "vesk_module", where the runtime reads it before it maps the module, and
// defines the entry point the runtime calls once the module is mapped. The
// braces that follow are that entry point's body; a failure thrown there
// fails the load.

#include "runtime/Abi.h"

/// The ELF section and the entry point's symbol the runtime looks for.
#define VESK_MODULE_SECTION "vesk_module"
#define VESK_MODULE_ENTRY VeskModuleInit
#define VESK_MODULE_ENTRY_NAME "VeskModuleInit"

#define VESK_CODE_MODULE(name, uses)                                                                            \
    extern "C" __attribute__((used, visibility("default"), section(VESK_MODULE_SECTION)))                       \
    const char veskModuleDescription[] = "vesk-module 1\nname " name "\nuses " uses "\n" VESK_ABI_TEXT;         \
    extern "C" __attribute__((visibility("default"))) void VESK_MODULE_ENTRY();                                 \
    extern "C" void VESK_MODULE_ENTRY()
