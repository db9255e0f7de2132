# The test bundles, built from the sources in tests/bundles/<name>/ with the
# vesk tool; their images and sounds are written by vesk_test_media first,
# so the tree holds no binary file. Tests find them in VESK_TEST_BUNDLES.
set(VESK_TEST_BUNDLES ${CMAKE_BINARY_DIR}/test-bundles)
add_executable(vesk_test_media ${CMAKE_CURRENT_LIST_DIR}/MakeTestMedia.cpp)
target_link_libraries(vesk_test_media PRIVATE vesk_engine PkgConfig::STB PkgConfig::SNDFILE vesk_options)
target_include_directories(vesk_test_media PRIVATE ${VESK_TEST_ROOT})

set(_vesk_bundle_outputs)
foreach(bundle IN ITEMS ui sfx)
  set(_src ${CMAKE_CURRENT_LIST_DIR}/${bundle})
  set(_work ${VESK_TEST_BUNDLES}/src/${bundle})
  file(GLOB _inputs CONFIGURE_DEPENDS ${_src}/*)
  # A bundle of generated media only (sfx) has no source folder in the tree.
  set(_copy)
  if(EXISTS ${_src})
    set(_copy COMMAND ${CMAKE_COMMAND} -E copy_directory ${_src} ${_work})
  endif()
  add_custom_command(
    OUTPUT ${VESK_TEST_BUNDLES}/${bundle}.bundle ${VESK_TEST_BUNDLES}/${bundle}.bundle.manifest
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
    ${_copy}
    COMMAND vesk_test_media ${bundle} ${_work}
    COMMAND vesk bundle build ${_work} ${VESK_TEST_BUNDLES}/${bundle}.bundle
    DEPENDS ${_inputs} vesk vesk_test_media
    COMMENT "Building the test bundle ${bundle}"
    VERBATIM)
  list(APPEND _vesk_bundle_outputs ${VESK_TEST_BUNDLES}/${bundle}.bundle)
endforeach()
add_custom_target(vesk_test_bundles ALL DEPENDS ${_vesk_bundle_outputs})
