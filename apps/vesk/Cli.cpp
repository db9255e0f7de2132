#include "Cli.h"

#include <exception>

#include "CommandLine.h"
#include "CommandList.h"
#include "OneLine.h"

namespace Tech::Vesk::Cli {

std::span<const Command* const> Commands() {
    static const Command* const commands[] = {&kBundleCommand, &kManifestCommand, &kModuleCommand, &kPacketCommand,
                                              &kPublishCommand, &kSaveCommand,     &kServeCommand};
    return commands;
}

namespace {

void usage(std::ostream& out) {
    out << "usage: vesk <command> [arguments]\n\ncommands:\n";
    for (const Command* c : Commands())
        out << "  " << c->name << std::string(c->name.size() < 10 ? 10 - c->name.size() : 1, ' ') << c->summary << "\n";
    out << "\n'vesk <command> --help' tells more about one command.\n";
}

} // namespace

int Run(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        usage(args.empty() ? err : out);
        return args.empty() ? kBadUsage : kDone;
    }
    for (const Command* c : Commands())
        if (c->name == args[0]) return Run(*c, args.subspan(1), out, err);
    err << "vesk: unknown command '" << OneLine(args[0]) << "'\n";
    usage(err);
    return kBadUsage;
}

int Run(const Command& command, Args args, std::ostream& out, std::ostream& err) {
    // A command reports what it expects to fail; anything else still ends in
    // a message and an exit code, never in an abort.
    try {
        CommandLine line(command, args, out, err);
        return command.run(line);
    } catch (const std::exception& e) {
        err << command.prefix << "unexpected failure: " << e.what() << "\n";
    } catch (...) {
        err << command.prefix << "unexpected failure\n";
    }
    return kFailed;
}

} // namespace Tech::Vesk::Cli
