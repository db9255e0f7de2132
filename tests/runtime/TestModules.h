#pragma once
// The shared libraries of tests/runtime/modules, read and signed for a test.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Ed25519.h"

namespace Runtime::Testing {

/// The bytes of the file at `path` (a test fails when it cannot be read).
std::vector<uint8_t> ReadFileBytes(const std::string& path);

/// Times a test module's entry point ran in this process, by module name
/// and build ("TestModule#1").
int EntryCount(const std::string& nameAndBuild);

/// Lines of /proc/self/maps that map a code module from memory.
int MappedModuleLines();

/// A key made once per test program, and the test modules signed with it.
const Ed25519SigningKey& TestKey();
std::vector<uint8_t> Signed(const std::string& modulePath, const Ed25519SigningKey& key = TestKey());

} // namespace Runtime::Testing
