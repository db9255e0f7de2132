/*
 * Picks the command named by the first argument from one table and runs it with the remaining
 * arguments. The help text is printed from the same table, so a row there serves both lookup and
 * help. An exception that leaves a command becomes a message and exit code 1, while a missing or
 * unknown command gives 2.
 */
#include "Cli.h"

#include <exception>
#include <vector>

#include "CommandList.h"

namespace Tech::Vesk::Cli {

std::span<const Command> Commands() {
    // Static, because the returned span only points at the rows and must outlive the call.
    static const std::vector<Command> commands{
        {"bundle", "build an asset bundle from a folder, or list one", RunBundleCommand},
        {"manifest", "build a resource manifest of a folder, show one, or compare two", RunManifestCommand},
        {"module", "make signing keys, sign and verify code modules, write host metadata", RunModuleCommand},
        {"packet", "decode a Base64 packet body into its packets, or encode one", RunPacketCommand},
        {"save", "inspect, create and change a save archive, decode and encode it", RunSaveCommand},
        {"serve", "a development game server on 127.0.0.1: packets, files, faults", RunServeCommand},
    };
    return commands;
}

namespace {

void usage(std::ostream& out) {
    out << "usage: vesk <command> [arguments]\n\ncommands:\n";
    // Pads names to ten columns: "bundle" gets four spaces. Longer names get one, which also keeps
    // the unsigned subtraction from wrapping.
    for (const Command& c : Commands()) out << "  " << c.name << std::string(c.name.size() < 10 ? 10 - c.name.size() : 1, ' ') << c.summary << "\n";
    out << "\n'vesk <command> --help' tells more about one command.\n";
}

} // namespace

int Run(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // Help that was asked for is a result; no arguments at all is bad usage.
        usage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    for (const Command& c : Commands()) {
        if (c.name != args[0]) continue;
        // A command reports what it expects to fail; anything else still ends
        // in a message and an exit code, never in an abort.
        try {
            return c.run(args.subspan(1), out, err);
        } catch (const std::exception& e) {
            err << "vesk " << c.name << ": unexpected failure: " << e.what() << "\n";
        } catch (...) {
            err << "vesk " << c.name << ": unexpected failure\n";
        }
        return 1;
    }
    err << "vesk: unknown command '" << args[0] << "'\n";
    usage(err);
    return 2;
}

} // namespace Tech::Vesk::Cli
