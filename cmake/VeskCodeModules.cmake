# Code modules and the programs that load them.
#
# A code module is a shared library that the hot-update runtime maps at run
# time. It is compiled against the framework's headers but links none of its
# libraries: every framework call is bound to the host program's own copy
# when the module is mapped, so host and module share one set of facades.
#
#   vesk_code_module(<target> <source>...)    builds <target>.so
#   vesk_host_program(<target>)               links the framework whole into a
#                                             program and exports it to modules

function(vesk_code_module target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:vesk_main,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:vesk_main,INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE vesk_options)
endfunction()

# Whole archives, so a module finds every framework function, not only those
# the program itself happens to call; vesk_options exports the symbols. The
# archives come whole before the program's objects; where the usual link
# line names them again, everything they define is there already, so
# nothing is taken twice.
set(VESK_HOST_LIBRARIES vesk_main vesk_client vesk_lite vesk_engine)
function(vesk_host_program target)
  set(whole "LINKER:--whole-archive")
  foreach(library IN LISTS VESK_HOST_LIBRARIES)
    list(APPEND whole $<TARGET_FILE:${library}>)
  endforeach()
  list(APPEND whole "LINKER:--no-whole-archive")
  target_link_options(${target} PRIVATE ${whole})
  target_link_libraries(${target} PRIVATE ${VESK_HOST_LIBRARIES} vesk_options)
endfunction()
