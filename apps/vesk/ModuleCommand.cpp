// vesk module: signed code modules for the hot-update runtime.
//   keygen    makes an Ed25519 signing key
//   sign      puts a module's shared library into a signed module file
//   verify    checks a signed module against a public key and describes it
//   metadata  writes the metadata text of a host module, for this host's ABI
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandList.h"
#include "CommandLog.h"
#include "lite/data/utils/IOUtils.h"
#include "runtime/AotMetadata.h"
#include "runtime/CodeRuntime.h"
#include "runtime/ElfImage.h"
#include "runtime/ModuleDescription.h"
#include "runtime/ModuleExport.h"
#include "runtime/SignedModule.h"

namespace Tech::Vesk::Cli {

namespace {

using Utils::IOUtils;

constexpr const char* kUsage =
    "usage: vesk module keygen <key.pem>\n"
    "       vesk module sign <library.so> <out> --key <key.pem>\n"
    "       vesk module verify <file> (--public-key <hex> | --key <key.pem>)\n"
    "       vesk module metadata <module-name> <out>\n"
    "\n"
    "  keygen    makes a new Ed25519 signing key in <key.pem> (readable by its\n"
    "            owner only; an existing file is never overwritten) and prints\n"
    "            its public key, the 64 hex digits a build trusts\n"
    "            (-DVESK_MODULE_PUBLIC_KEY=...).\n"
    "  sign      checks that <library.so> is a code module (VESK_CODE_MODULE)\n"
    "            and writes it to <out> signed with the key.\n"
    "  verify    checks the signature of <file> against the public key (or the\n"
    "            public half of a private key) and prints what the module says\n"
    "            of itself; exit code 1 when it would be refused.\n"
    "  metadata  writes the metadata text that describes the host module\n"
    "            <module-name> (e.g. VeskClient.dll) as built with this tool's\n"
    "            compiler and framework headers.\n";

/// The arguments of one action: the files it names and the key options.
struct Arguments {
    std::vector<std::string> files;
    std::optional<std::string> key;        // --key <key.pem>
    std::optional<std::string> publicKey;  // --public-key <hex>
};

std::optional<Runtime::Ed25519SigningKey> readKey(const std::string& path, const Io& io) {
    std::optional<std::vector<uint8_t>> pem;
    {
        CommandLog log(io.err);
        pem = IOUtils::ReadFile(path);
    }
    if (!pem) {
        io.Failed("cannot read the key file '" + path + "'");
        return std::nullopt;
    }
    std::string error;
    auto key = Runtime::Ed25519SigningKey::FromPem(std::string_view(reinterpret_cast<const char*>(pem->data()), pem->size()), error);
    if (!key) io.Failed("the key file '" + path + "': " + error);
    return key;
}

// What the module in `image` says of itself, or nothing with `error`.
std::optional<Runtime::ModuleDescription> describe(std::span<const uint8_t> image, std::string& error) {
    const auto section = Runtime::detail::FindElfSection(image, VESK_MODULE_SECTION, error);
    if (!section) return std::nullopt;
    return Runtime::ReadModuleDescription(
        std::string_view(reinterpret_cast<const char*>(section->data()), section->size()), error);
}

int keygen(const Arguments& a, const Io& io) {
    if (a.files.size() != 1) return io.BadUsage("keygen needs the file to write the key to");
    const auto key = Runtime::Ed25519SigningKey::Generate();
    std::string error;
    if (!key.SaveNewKeyFile(a.files[0], error))
        return io.Failed("cannot write the key to '" + a.files[0] + "': " + error);
    io.out << key.publicKey().ToHex() << "\n";
    io.err << io.command.prefix << "wrote a new signing key to " << a.files[0]
        << "; build with -DVESK_MODULE_SIGNING_KEY=" << a.files[0]
        << " -DVESK_MODULE_PUBLIC_KEY=" << key.publicKey().ToHex() << "\n";
    return kDone;
}

int sign(const Arguments& a, const Io& io) {
    if (a.files.size() != 2) return io.BadUsage("sign needs the library and the output file");
    if (!a.key) return io.BadUsage("sign needs --key <key.pem>");
    const auto key = readKey(*a.key, io);
    if (!key) return kFailed;
    CommandLog log(io.err);
    const auto image = IOUtils::ReadFile(a.files[0]);
    if (!image) return io.Failed("cannot read '" + a.files[0] + "'");
    std::string error;
    const auto module = describe(*image, error);
    if (!module) return io.Failed(a.files[0] + " is not a code module: " + error);
    if (image->size() > Runtime::kMaxModuleImageBytes) return io.Failed(a.files[0] + " is too large to sign");
    const auto bytes = Runtime::SignModule(*image, *key);
    if (!IOUtils::WriteFile(a.files[1], bytes)) return io.Failed("cannot write '" + a.files[1] + "'");
    io.out << "signed " << module->name << " (" << image->size() << " bytes) with the key "
        << Runtime::ToHex(key->publicKey().Id()) << " into " << a.files[1] << "\n";
    return kDone;
}

int verify(const Arguments& a, const Io& io) {
    if (a.files.size() != 1) return io.BadUsage("verify needs one signed module file");
    if (a.publicKey.has_value() == a.key.has_value()) return io.BadUsage("verify needs --public-key <hex> or --key <key.pem>");
    std::optional<Runtime::Ed25519PublicKey> trusted;
    if (a.publicKey) {
        trusted = Runtime::Ed25519PublicKey::FromHex(*a.publicKey);
        if (!trusted) return io.BadUsage("--public-key needs 64 hex digits");
    } else {
        const auto key = readKey(*a.key, io);
        if (!key) return kFailed;
        trusted = key->publicKey();
    }
    CommandLog log(io.err);
    const auto bytes = IOUtils::ReadFile(a.files[0]);
    if (!bytes) return io.Failed("cannot read '" + a.files[0] + "'");
    std::string error;
    const auto image = Runtime::OpenSignedModule(*bytes, *trusted, error);
    if (!image) return io.Failed(a.files[0] + " would be refused: " + error);
    const auto module = describe(*image, error);
    if (!module) return io.Failed(a.files[0] + " is signed, but would be refused: " + error);
    io.out << "signature  good (key " << Runtime::ToHex(trusted->Id()) << ")\n";
    io.out << "module     " << module->name << "\n";
    io.out << "abi        " << module->abi.ToString() << "\n";
    io.out << "uses       ";
    for (std::size_t i = 0; i < module->uses.size(); ++i) io.out << (i ? ", " : "") << module->uses[i];
    io.out << (module->uses.empty() ? "nothing\n" : "\n");
    io.out << "image      " << image->size() << " bytes, SHA-256 " << Runtime::Sha256Hex(*image) << "\n";
    if (module->abi != Runtime::HostAbi())
        io.out << "note       this tool's build is " << Runtime::HostAbi().ToString()
            << ": a host of that build refuses the module\n";
    return kDone;
}

int metadata(const Arguments& a, const Io& io) {
    if (a.files.size() != 2) return io.BadUsage("metadata needs the module name and the output file");
    const std::string text = Runtime::WriteAotMetadata({a.files[0], Runtime::HostAbi()});
    // The text is read back as the runtime reads it, so a name it would refuse never ships.
    Runtime::CodeRuntime check(Runtime::Ed25519SigningKey::Generate().publicKey());
    if (check.LoadMetadata(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           Runtime::MetadataMode::Exact) != Runtime::MetadataResult::Ok)
        return io.BadUsage("'" + a.files[0] + "' is not a module name the runtime accepts: " +
                                   check.lastMetadataError());
    CommandLog log(io.err);
    if (!IOUtils::WriteTextFile(a.files[1], text, false)) return io.Failed("cannot write '" + a.files[1] + "'");
    io.out << "wrote the metadata of " << a.files[0] << " (" << Runtime::HostAbi().ToString() << ") to "
        << a.files[1] << "\n";
    return kDone;
}

int run(CommandLine& line) {
    Arguments a;
    const auto action = [&](const char* name, int (*handler)(const Arguments&, const Io&)) -> CLI::App& {
        return line.Action(name, [&a, handler](Args words, const Io& io) {
            a.files.assign(words.begin(), words.end());
            return handler(a, io);
        });
    };
    // A key named twice is refused rather than one of them picked.
    const auto keyOption = [&](CLI::App& app, const char* name, std::optional<std::string>& value) {
        line.Once(line.NotEmpty(app.add_option(name, value)));
    };
    action("keygen", keygen);
    keyOption(action("sign", sign), "--key", a.key);
    CLI::App& verifying = action("verify", verify);
    keyOption(verifying, "--public-key", a.publicKey);
    keyOption(verifying, "--key", a.key);
    action("metadata", metadata);
    return line.Run();
}

} // namespace

const Command kModuleCommand{"module", "make signing keys, sign and verify code modules, write host metadata", kUsage,
                             "vesk module: ", run};

} // namespace Tech::Vesk::Cli
