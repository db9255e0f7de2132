# Shared libraries the runtime's tests load. They link nothing of ours: what
# they need of the host is resolved from the test program when they are
# mapped, as a real code module's framework calls are. Tests sign them with
# keys they make themselves.
set(VESK_TEST_MODULES)         # NAME="path" definitions for the test program
set(VESK_TEST_MODULE_TARGETS)
function(vesk_test_module name source)
  add_library(${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/${source})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-modules)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  target_link_libraries(${name} PRIVATE vesk_options)
  string(TOUPPER ${name} upper)
  set(VESK_TEST_MODULES ${VESK_TEST_MODULES} "${upper}=\"$<TARGET_FILE:${name}>\"" PARENT_SCOPE)
  set(VESK_TEST_MODULE_TARGETS ${VESK_TEST_MODULE_TARGETS} ${name} PARENT_SCOPE)
endfunction()

vesk_test_module(test_module TestModule.cpp)
vesk_test_module(test_module_build2 TestModule.cpp VESK_TEST_MODULE_BUILD=2)
vesk_test_module(test_module_failing TestModule.cpp VESK_TEST_MODULE_NAME="FailingModule" VESK_TEST_MODULE_FAIL)
vesk_test_module(test_module_no_entry HandMadeModules.cpp VESK_TEST_NO_ENTRY)
vesk_test_module(test_module_other_abi HandMadeModules.cpp VESK_TEST_OTHER_ABI)
vesk_test_module(test_module_missing_host HandMadeModules.cpp VESK_TEST_MISSING_HOST)
vesk_test_module(test_module_plain HandMadeModules.cpp)
