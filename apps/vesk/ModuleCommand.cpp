// vesk module: signed code modules for the hot-update runtime.
//   keygen    makes an Ed25519 signing key
//   sign      puts a module's shared library into a signed module file
//   verify    checks a signed module against a public key and describes it
//   metadata  writes the metadata text of a host module, for this host's ABI
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "CommandLog.h"
#include "lite/data/utils/IOUtils.h"
#include "runtime/AotMetadata.h"
#include "runtime/CodeRuntime.h"
#include "runtime/ElfImage.h"
#include "runtime/ModuleDescription.h"
#include "runtime/ModuleExport.h"
#include "runtime/SignedModule.h"

namespace Tech::Vesk::Cli {

// Makes signing keys, signs shared libraries, checks signed files and writes metadata text, with
// the cryptography and the formats left to Runtime. Each handler first runs parse and looks at its
// error before it uses the result. sign and verify share readKey for the PEM file and describe for
// what a module says of itself: sign refuses a library that describe cannot read, and verify
// applies describe to the image only after its signature has been accepted. Results go to out;
// messages and log lines go to err.
int RunModuleCommand(Args args, std::ostream& out, std::ostream& err);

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

// For a wrong command line: the message, the whole usage text and exit code 2.
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk module: " << message << "\n" << kUsage;
    return 2;
}

// For a command that was understood but failed: the message alone and exit code 1.
int failure(std::ostream& err, const std::string& message) {
    err << "vesk module: " << message << "\n";
    return 1;
}

// Splits `args` into positionals and the values of the options named in `options`.
struct Parsed {
    std::vector<std::string> positional;
    // Pairs of option name and value; the name keeps its leading "--", and Find expects it that
    // way.
    std::vector<std::pair<std::string, std::string>> options;
    // Empty when parsing went through. Otherwise parsing stopped at the bad argument and the other
    // fields are incomplete, so callers test this first.
    std::string error;

    // The pointer leads into options and holds only as long as this Parsed exists and is not
    // changed.
    const std::string* Find(std::string_view name) const {
        for (const auto& [k, v] : options)
            if (k == name) return &v;
        return nullptr;
    }
};

// Every option takes a value; there are no plain switches. Positionals and options may come in any
// order.
Parsed parse(Args args, std::initializer_list<std::string_view> options) {
    Parsed parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only two dashes mark an option, so an argument such as "-x" counts as a positional.
        if (!a.starts_with("--")) {
            parsed.positional.push_back(a);
            continue;
        }
        if (std::find(options.begin(), options.end(), a) == options.end()) {
            parsed.error = "unknown option '" + a + "'";
            break;
        }
        // An empty value is refused as well, so whatever Find returns points to a text that is not
        // empty.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            parsed.error = a + " needs a value";
            break;
        }
        // Without this the second value would be dropped silently, since Find returns the first
        // match.
        if (parsed.Find(a)) {
            parsed.error = a + " is given twice";
            break;
        }
        // The increment steps over the value, so it is not taken for a positional, even when it
        // starts with "--".
        parsed.options.emplace_back(a, args[++i]);
    }
    return parsed;
}

std::optional<Runtime::Ed25519SigningKey> readKey(const std::string& path, std::ostream& err) {
    // Declared outside the block so that the bytes outlive the log. The log ends with the block,
    // and sign and verify open their own only after readKey has returned, so the two do not
    // overlap.
    std::optional<std::vector<uint8_t>> pem;
    {
        CommandLog log(err);
        pem = IOUtils::ReadFile(path);
    }
    if (!pem) {
        failure(err, "cannot read the key file '" + path + "'");
        return std::nullopt;
    }
    std::string error;
    // The view carries its length, because the bytes read from the file have no terminating zero.
    auto key = Runtime::Ed25519SigningKey::FromPem(std::string_view(reinterpret_cast<const char*>(pem->data()), pem->size()), error);
    if (!key) failure(err, "the key file '" + path + "': " + error);
    return key;
}

// What the module in `image` says of itself, or nothing with `error`.
std::optional<Runtime::ModuleDescription> describe(std::span<const uint8_t> image, std::string& error) {
    // Two steps can fail, finding the section in the ELF image and reading the text in it; either
    // leaves its reason in error.
    const auto section = Runtime::detail::FindElfSection(image, VESK_MODULE_SECTION, error);
    if (!section) return std::nullopt;
    return Runtime::ReadModuleDescription(
        std::string_view(reinterpret_cast<const char*>(section->data()), section->size()), error);
}

int keygen(Args args, std::ostream& out, std::ostream& err) {
    // With no options allowed, every argument that starts with "--" is refused.
    const Parsed p = parse(args, {});
    if (!p.error.empty()) return usageError(err, p.error);
    if (p.positional.size() != 1) return usageError(err, "keygen needs the file to write the key to");
    const auto key = Runtime::Ed25519SigningKey::Generate();
    std::string error;
    // Saved before anything is printed, so a public key appears on standard output only when its
    // private half is in the file.
    if (!key.SaveNewKeyFile(p.positional[0], error))
        return failure(err, "cannot write the key to '" + p.positional[0] + "': " + error);
    // Standard output gets the bare hex line, which a script can capture; the build hint below
    // goes to err for that reason.
    out << key.publicKey().ToHex() << "\n";
    err << "vesk module: wrote a new signing key to " << p.positional[0]
        << "; build with -DVESK_MODULE_SIGNING_KEY=" << p.positional[0]
        << " -DVESK_MODULE_PUBLIC_KEY=" << key.publicKey().ToHex() << "\n";
    return 0;
}

int sign(Args args, std::ostream& out, std::ostream& err) {
    const Parsed p = parse(args, {"--key"});
    if (!p.error.empty()) return usageError(err, p.error);
    if (p.positional.size() != 2) return usageError(err, "sign needs the library and the output file");
    if (!p.Find("--key")) return usageError(err, "sign needs --key <key.pem>");
    // The key comes before the library, so a bad key file is the first failure reported.
    const auto key = readKey(*p.Find("--key"), err);
    if (!key) return 1;
    CommandLog log(err);
    const auto image = IOUtils::ReadFile(p.positional[0]);
    if (!image) return failure(err, "cannot read '" + p.positional[0] + "'");
    std::string error;
    // Read before signing, so a library without a readable description never gets a signature; its
    // name is used in the closing line too.
    const auto module = describe(*image, error);
    if (!module) return failure(err, p.positional[0] + " is not a code module: " + error);
    // An image of exactly the maximum size is still accepted.
    if (image->size() > Runtime::kMaxModuleImageBytes) return failure(err, p.positional[0] + " is too large to sign");
    const auto bytes = Runtime::SignModule(*image, *key);
    // Comes after all checks, so a refused library leaves an existing output file as it was.
    if (!IOUtils::WriteFile(p.positional[1], bytes)) return failure(err, "cannot write '" + p.positional[1] + "'");
    out << "signed " << module->name << " (" << image->size() << " bytes) with the key "
        << Runtime::ToHex(key->publicKey().Id()) << " into " << p.positional[1] << "\n";
    return 0;
}

int verify(Args args, std::ostream& out, std::ostream& err) {
    const Parsed p = parse(args, {"--public-key", "--key"});
    if (!p.error.empty()) return usageError(err, p.error);
    if (p.positional.size() != 1) return usageError(err, "verify needs one signed module file");
    // Equal when both options are missing (true == true) and when both are given (false == false),
    // so exactly one gets past this line.
    if (!p.Find("--public-key") == !p.Find("--key")) return usageError(err, "verify needs --public-key <hex> or --key <key.pem>");
    // Filled by one of the two branches below. Each returns early when it has no key, so the value
    // is present from there on.
    std::optional<Runtime::Ed25519PublicKey> trusted;
    if (const std::string* hex = p.Find("--public-key")) {
        trusted = Runtime::Ed25519PublicKey::FromHex(*hex);
        // A malformed key on the command line is bad usage and gives 2, while a key file that
        // cannot be read gives 1.
        if (!trusted) return usageError(err, "--public-key needs 64 hex digits");
    } else {
        const auto key = readKey(*p.Find("--key"), err);
        if (!key) return 1;
        trusted = key->publicKey();
    }
    CommandLog log(err);
    const auto bytes = IOUtils::ReadFile(p.positional[0]);
    if (!bytes) return failure(err, "cannot read '" + p.positional[0] + "'");
    std::string error;
    // The signature is checked first, and the description is read only from the image this call
    // returns, not from the raw file.
    const auto image = Runtime::OpenSignedModule(*bytes, *trusted, error);
    if (!image) return failure(err, p.positional[0] + " would be refused: " + error);
    const auto module = describe(*image, error);
    // A valid signature is not enough: an image without a readable description fails too, and the
    // message keeps the two cases apart.
    if (!module) return failure(err, p.positional[0] + " is signed, but would be refused: " + error);
    out << "signature  good (key " << Runtime::ToHex(trusted->Id()) << ")\n";
    out << "module     " << module->name << "\n";
    out << "abi        " << module->abi.ToString() << "\n";
    out << "uses       ";
    // A separator goes in front of every name but the first, so two names print as "a, b".
    for (std::size_t i = 0; i < module->uses.size(); ++i) out << (i ? ", " : "") << module->uses[i];
    out << (module->uses.empty() ? "nothing\n" : "\n");
    out << "image      " << image->size() << " bytes, SHA-256 " << Runtime::Sha256Hex(*image) << "\n";
    // Another ABI is a note and no failure: the exit code stays 0, since this tool's build says
    // nothing about hosts built otherwise.
    if (module->abi != Runtime::HostAbi())
        out << "note       this tool's build is " << Runtime::HostAbi().ToString()
            << ": a host of that build refuses the module\n";
    return 0;
}

int metadata(Args args, std::ostream& out, std::ostream& err) {
    const Parsed p = parse(args, {});
    if (!p.error.empty()) return usageError(err, p.error);
    if (p.positional.size() != 2) return usageError(err, "metadata needs the module name and the output file");
    const std::string text = Runtime::WriteAotMetadata({p.positional[0], Runtime::HostAbi()});
    // The text is read back as the runtime reads it, so a name it would refuse never ships.
    Runtime::CodeRuntime check(Runtime::Ed25519SigningKey::Generate().publicKey());
    // The throwaway key only fills the constructor's parameter, as no module is opened here. A
    // refused name counts as bad usage, because it was given on the command line, and nothing has
    // been written by then.
    if (check.LoadMetadata(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           Runtime::MetadataMode::Exact) != Runtime::MetadataResult::Ok)
        return usageError(err, "'" + p.positional[0] + "' is not a module name the runtime accepts: " +
                                   check.lastMetadataError());
    CommandLog log(err);
    if (!IOUtils::WriteTextFile(p.positional[1], text, false)) return failure(err, "cannot write '" + p.positional[1] + "'");
    out << "wrote the metadata of " << p.positional[0] << " (" << Runtime::HostAbi().ToString() << ") to "
        << p.positional[1] << "\n";
    return 0;
}

} // namespace

/// `vesk module keygen|sign|verify|metadata ...`; 0 done, 1 failed, 2 bad usage.
int RunModuleCommand(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "missing subcommand");
    // args[0] may be read because empty arguments were dealt with above. A help switch in any
    // place wins over running the subcommand.
    const bool help = args[0] == "help" || std::any_of(args.begin(), args.end(), [](const std::string& a) {
                          return a == "--help" || a == "-h";
                      });
    if (help) {
        out << kUsage;
        return 0;
    }
    // subspan(1) drops the subcommand, so a handler counts only its own arguments.
    if (args[0] == "keygen") return keygen(args.subspan(1), out, err);
    if (args[0] == "sign") return sign(args.subspan(1), out, err);
    if (args[0] == "verify") return verify(args.subspan(1), out, err);
    if (args[0] == "metadata") return metadata(args.subspan(1), out, err);
    return usageError(err, "unknown subcommand '" + args[0] + "'");
}

} // namespace Tech::Vesk::Cli
