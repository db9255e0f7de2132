#include "TestModules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "runtime/SignedModule.h"

namespace {

std::mutex entriesLock;
std::map<std::string, int>& entries() {
    static std::map<std::string, int> counts;
    return counts;
}

} // namespace

// Called by the test modules' entry points, found in this program when they are mapped.
extern "C" __attribute__((visibility("default"))) void veskTestModuleEntered(const char* name, int build) {
    std::lock_guard guard(entriesLock);
    ++entries()[std::string(name) + "#" + std::to_string(build)];
}

namespace Runtime::Testing {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int EntryCount(const std::string& nameAndBuild) {
    std::lock_guard guard(entriesLock);
    const auto it = entries().find(nameAndBuild);
    return it == entries().end() ? 0 : it->second;
}

int MappedModuleLines() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("vesk-module:") != std::string::npos) ++count;
    return count;
}

const Ed25519SigningKey& TestKey() {
    static const Ed25519SigningKey key = Ed25519SigningKey::Generate();
    return key;
}

std::vector<uint8_t> Signed(const std::string& modulePath, const Ed25519SigningKey& key) {
    return SignModule(ReadFileBytes(modulePath), key);
}

} // namespace Runtime::Testing
