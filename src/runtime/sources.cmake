# The hot-update code runtime: a layer of our own beside the engine, which
# knows nothing of the framework. It loads signed code modules from memory.
vesk_sources(
  Abi.cpp
  AotMetadata.cpp
  CodeRuntime.cpp
  DescriptionText.cpp
  Ed25519.cpp
  ElfImage.cpp
  ModuleDescription.cpp
  ModuleMapping.cpp
  SignedModule.cpp
)
