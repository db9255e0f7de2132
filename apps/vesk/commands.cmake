# The vesk tool's commands, one file each (see CMakeLists.txt).
vesk_command(SaveCommand.cpp)
