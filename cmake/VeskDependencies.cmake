# Every dependency is a Debian package that setup.sh installs.
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
