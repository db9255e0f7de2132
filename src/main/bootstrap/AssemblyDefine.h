#pragma once
// The host's ahead-of-time compiled modules whose metadata the start-up
// sequence loads before the hot-update module, in this order. Each is read
// from "dlls/<platform>/<name>.bytes" and describes that part of the host
// with the ABI it was built for (Runtime/AotMetadata.h); a code module
// names the ones it was built against. The engine-free framework (VeskLite)
// is part of the host but not in the list.
//
//   1  Cxx.Runtime.dll         the C++ language runtime (exceptions, run-time types)
//   2  Cxx.StdLib.dll          the C++ standard library
//   3  Cxx.Fmt.dll             {fmt}, the standard library's text formatting as we use it
//   4  Assembly-Main.dll       the bootstrap (vesk_main)
//   5  VeskClient.dll          the engine-bound framework (vesk_client)
//   6  Vesk.Tween.dll          the tweening package
//   7  Vesk.Json.dll           the JSON serialiser (nlohmann/json)
//   8  Vesk.Protobuf.dll       the protocol-buffers serialiser package
//   9  Engine.AssetBundle.dll  the engine's asset bundles
//  10  Engine.Core.dll         the engine's core
//  11  Engine.Json.dll         the engine's JSON serialisation

#include <array>
#include <string_view>

namespace Tech::Vesk::Bootstrap {

struct AssemblyDefine {
    static constexpr std::array<std::string_view, 11> AOTMetaAssemblyNames{
        "Cxx.Runtime.dll",   "Cxx.StdLib.dll",         "Cxx.Fmt.dll",    "Assembly-Main.dll",
        "VeskClient.dll",    "Vesk.Tween.dll",         "Vesk.Json.dll",  "Vesk.Protobuf.dll",
        "Engine.AssetBundle.dll", "Engine.Core.dll", "Engine.Json.dll"};
};

} // namespace Tech::Vesk::Bootstrap
