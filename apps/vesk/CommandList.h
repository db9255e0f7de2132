#pragma once
// The tool's commands, one file each.

#include "Cli.h"

namespace Tech::Vesk::Cli {

/// vesk bundle: build an asset bundle from a folder of source files, or list one.
extern const Command kBundleCommand;
/// vesk manifest: build a resource manifest of a folder, show one, or compare two.
extern const Command kManifestCommand;
/// vesk module: make signing keys, sign and verify code modules, write host metadata.
extern const Command kModuleCommand;
/// vesk packet: decode a Base64 packet body into its packets, or encode one.
extern const Command kPacketCommand;
/// vesk publish: a signed release of a package folder for the update server.
extern const Command kPublishCommand;
/// vesk save: inspect, create and change a save archive, decode and encode it.
extern const Command kSaveCommand;
/// vesk serve: a development game server on 127.0.0.1 until Ctrl+C.
extern const Command kServeCommand;

} // namespace Tech::Vesk::Cli
