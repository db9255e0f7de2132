// A code module for the runtime's tests. It reports its entry point to the
// test program (a host function it finds when it is mapped) and, built with
// VESK_TEST_MODULE_FAIL, fails there instead.
#include <stdexcept>

#include "runtime/ModuleExport.h"

extern "C" void veskTestModuleEntered(const char* name, int build);

#ifndef VESK_TEST_MODULE_NAME
#define VESK_TEST_MODULE_NAME "TestModule"
#endif
#ifndef VESK_TEST_MODULE_BUILD
#define VESK_TEST_MODULE_BUILD 1
#endif

VESK_CODE_MODULE(VESK_TEST_MODULE_NAME, "Host.dll") {
#ifdef VESK_TEST_MODULE_FAIL
    throw std::runtime_error("the test module fails on purpose");
#else
    veskTestModuleEntered(VESK_TEST_MODULE_NAME, VESK_TEST_MODULE_BUILD);
#endif
}
