# The vesk tool's commands, one file each (see CMakeLists.txt).
vesk_command(CommandLog.cpp OneLine.cpp)
vesk_command(ManifestCommand.cpp PacketCommand.cpp)
vesk_command(SaveCommand.cpp)
vesk_command(BundleCommand.cpp)
vesk_command(ModuleCommand.cpp)
vesk_command(ServeCommand.cpp)
