# The keys of code modules. The host loads only modules signed for
# VESK_MODULE_PUBLIC_KEY; the build signs the example module with
# VESK_MODULE_SIGNING_KEY. Left empty, both come from a development key that
# the first configure step makes in the build folder (module-keys/), which
# is never committed: a release build sets its own key pair.
#
# Sets for the rest of the build:
#   VESK_MODULE_SIGNING_KEY_FILE   the private key (PEM) that signs the build's modules
#   VESK_MODULE_TRUSTED_KEY        the public key (64 hex digits) the host trusts
set(VESK_MODULE_SIGNING_KEY "" CACHE FILEPATH
  "Ed25519 private key (PEM) the build signs code modules with; empty: a development key in the build folder")
set(VESK_MODULE_PUBLIC_KEY "" CACHE STRING
  "Ed25519 public key (64 hex digits) that code modules must be signed for; empty: the signing key's")

if(VESK_MODULE_SIGNING_KEY)
  set(VESK_MODULE_SIGNING_KEY_FILE ${VESK_MODULE_SIGNING_KEY})
  if(NOT EXISTS ${VESK_MODULE_SIGNING_KEY_FILE})
    message(FATAL_ERROR "VESK_MODULE_SIGNING_KEY names ${VESK_MODULE_SIGNING_KEY_FILE}, which does not exist: "
      "make a key with 'vesk module keygen FILE', or leave the setting empty for a development key")
  endif()
else()
  set(VESK_MODULE_SIGNING_KEY_FILE ${CMAKE_BINARY_DIR}/module-keys/development.pem)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/module-keys)
endif()

# The public half, worked out again only when the key file changes.
set(_vesk_key_digest "")
if(EXISTS ${VESK_MODULE_SIGNING_KEY_FILE})
  file(SHA256 ${VESK_MODULE_SIGNING_KEY_FILE} _vesk_key_digest)
endif()
if(NOT _vesk_key_digest OR NOT _vesk_key_digest STREQUAL "${_VESK_SIGNING_KEY_DIGEST}")
  try_run(_vesk_key_run _vesk_key_compiled
    SOURCES ${PROJECT_SOURCE_DIR}/cmake/ModuleKeyTool.cpp ${PROJECT_SOURCE_DIR}/src/runtime/Ed25519.cpp
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src"
    CXX_STANDARD 20
    LINK_LIBRARIES OpenSSL::Crypto
    COMPILE_OUTPUT_VARIABLE _vesk_key_compile_output
    RUN_OUTPUT_VARIABLE _vesk_key_output
    ARGS ${VESK_MODULE_SIGNING_KEY_FILE})
  if(NOT _vesk_key_compiled)
    message(FATAL_ERROR "Cannot build the module key tool:\n${_vesk_key_compile_output}")
  endif()
  string(STRIP "${_vesk_key_output}" _vesk_key_output)
  if(NOT _vesk_key_run EQUAL 0 OR NOT _vesk_key_output MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "Cannot read the module signing key ${VESK_MODULE_SIGNING_KEY_FILE}: ${_vesk_key_output}")
  endif()
  file(SHA256 ${VESK_MODULE_SIGNING_KEY_FILE} _vesk_key_digest)
  set(_VESK_SIGNING_KEY_DIGEST ${_vesk_key_digest} CACHE INTERNAL "")
  set(_VESK_SIGNING_PUBLIC_KEY ${_vesk_key_output} CACHE INTERNAL "")
endif()

if(VESK_MODULE_PUBLIC_KEY)
  string(TOLOWER "${VESK_MODULE_PUBLIC_KEY}" VESK_MODULE_TRUSTED_KEY)
  if(NOT VESK_MODULE_TRUSTED_KEY MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "VESK_MODULE_PUBLIC_KEY must be 64 hex digits ('vesk module keygen' prints them)")
  endif()
  string(LENGTH "${VESK_MODULE_TRUSTED_KEY}" _vesk_key_length)
  if(NOT _vesk_key_length EQUAL 64)
    message(FATAL_ERROR "VESK_MODULE_PUBLIC_KEY must be 64 hex digits, not ${_vesk_key_length}")
  endif()
  if(NOT VESK_MODULE_TRUSTED_KEY STREQUAL _VESK_SIGNING_PUBLIC_KEY)
    message(WARNING "VESK_MODULE_PUBLIC_KEY is not the public key of ${VESK_MODULE_SIGNING_KEY_FILE}: the host will "
      "refuse the modules this build signs, the example package's among them. Set VESK_MODULE_SIGNING_KEY to the "
      "matching private key.")
  endif()
else()
  set(VESK_MODULE_TRUSTED_KEY ${_VESK_SIGNING_PUBLIC_KEY})
endif()
