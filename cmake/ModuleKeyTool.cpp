// Run by the configure step (cmake/VeskModuleKeys.cmake): makes the
// development signing key at PATH when there is none, and prints the public
// key of the key at PATH as 64 hex digits.
//   module_key_tool PATH
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/Ed25519.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: module_key_tool PATH\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    std::string error;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!Runtime::Ed25519SigningKey::Generate().SaveNewKeyFile(path, error)) {
            std::fprintf(stderr, "cannot write the key file %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        in.open(path, std::ios::binary);
    }
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto key = Runtime::Ed25519SigningKey::FromPem(pem, error);
    if (!key) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s\n", key->publicKey().ToHex().c_str());
    return 0;
}
