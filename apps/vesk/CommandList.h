#pragma once
// The run functions of the tool's commands, one file each.

#include "Cli.h"

namespace Tech::Vesk::Cli {

/// vesk bundle: build an asset bundle from a folder of source files, or list one.
int RunBundleCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk manifest: build a resource manifest of a folder, show one, or compare two.
int RunManifestCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk module: make signing keys, sign and verify code modules, write host metadata.
int RunModuleCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk packet: decode a Base64 packet body into its packets, or encode one.
int RunPacketCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk save: inspect, create and change a save archive, decode and encode it.
int RunSaveCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk serve: a development game server on 127.0.0.1 until Ctrl+C.
int RunServeCommand(Args args, std::ostream& out, std::ostream& err);

} // namespace Tech::Vesk::Cli
