#pragma once
// The run functions of the tool's commands, one file each.

#include "Cli.h"

namespace Tech::Vesk::Cli {

/// vesk manifest: build a resource manifest of a folder, or compare two.
int RunManifestCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk packet: decode a Base64 packet body into its packets.
int RunPacketCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk save: inspect, decode and encode a copied save archive.
int RunSaveCommand(Args args, std::ostream& out, std::ostream& err);
/// vesk serve: a development game server on 127.0.0.1 until Ctrl+C.
int RunServeCommand(Args args, std::ostream& out, std::ostream& err);

} // namespace Tech::Vesk::Cli
