// Shared libraries that are not proper code modules, each built with one of:
//   VESK_TEST_NO_ENTRY       a description but no entry point
//   VESK_TEST_OTHER_ABI      a description of another compiler's build
//   VESK_TEST_MISSING_HOST   an entry point that needs a function no host has
//   (none)                   a plain library without a description
#include "runtime/ModuleExport.h"

#if defined(VESK_TEST_NO_ENTRY)
extern "C" __attribute__((used, section(VESK_MODULE_SECTION)))
const char veskModuleDescription[] = "vesk-module 1\nname NoEntry\nuses \n" VESK_ABI_TEXT;
#elif defined(VESK_TEST_OTHER_ABI)
extern "C" __attribute__((used, section(VESK_MODULE_SECTION)))
const char veskModuleDescription[] =
    "vesk-module 1\nname OtherAbi\nuses Host.dll\ncompiler gcc 1\nstdlib " VESK_ABI_STDLIB "\ninterface 1\n";
extern "C" void VeskModuleInit() {}
#elif defined(VESK_TEST_MISSING_HOST)
extern "C" void veskNoHostHasThisFunction();
VESK_CODE_MODULE("MissingHost", "Host.dll") { veskNoHostHasThisFunction(); }
#else
extern "C" int veskPlainLibraryFunction() { return 7; }
#endif
