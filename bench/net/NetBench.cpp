// Web requests against a loopback development server (`vesk serve`'s, on
// its own thread):
//   - 1,000 small GETs, 8 in flight at a time, through the engine's web
//     requests advanced by the player loop, beside the peer: libcurl's own
//     multi loop doing the same with the same options (goal: within 1.2x);
//   - the packet round trip of HttpPacketServer with 100 packets per request
//     (encode, form-encoded POST, Base64 answer, packets cut), beside the
//     floor: one libcurl POST of the same body with the answer decoded.
// Items are requests.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DevServer.h"
#include "client/core/VeskEngine.h"
#include "client/net/HttpPacketServer.h"
#include "engine/Network.h"
#include "engine/Player.h"
#include "engine/WWWForm.h"
#include "engine/WebRequest.h"
#include "lite/data/ByteBuffer.h"
#include "lite/data/utils/Base64.h"
#include "lite/log/Log.h"

namespace {

using Tech::Vesk::Net::GameDataPacket;

constexpr int kRequests = 1000;
constexpr int kInFlight = 8;
constexpr int kPacketsPerRequest = 100;

// One server, one player and one framework for the whole program.
struct World {
    // The process id in the name keeps two runs at the same time out of each other's directory.
    std::filesystem::path root;
    std::optional<Tech::Vesk::Cli::DevServer> server;
    std::string base;

    World() {
        root = std::filesystem::temp_directory_path() / ("vesk-net-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        // The temporary stream is closed at the end of this statement, so the file is written out
        // before the server starts.
        std::ofstream(root / "small.json") << R"({"level":3,"stars":[1,2,3],"name":"Meadow"})";
        Tech::Vesk::Cli::DevServerOptions options;
        options.root = root;
        server.emplace(options);
        server->Start();
        base = server->BaseUrl();
        Engine::PlayerConfig config;
        config.echoLogToConsole = false;
        config.packagePath = root;
        config.dataPath = root / "data";
        Engine::Player::Start(config);
        Tech::Vesk::Client::VeskEngine::Start(false);
        Tech::Vesk::Logger::Log::SetLogMask(Tech::Vesk::Logger::Log::LOG_TYPE_NO_DEBUG);
    }
    // The order matters: the player stops while the server still runs, and the server is reset by
    // hand because members are destroyed only after this body, which would be after its root
    // directory had been removed.
    ~World() {
        Engine::Player::Shutdown();
        server.reset();
        std::filesystem::remove_all(root);
    }
};

World& world() {
    // Built on the first call, whichever benchmark that comes from, and torn down at program exit.
    // Each benchmark calls this ahead of its timed loop, so the set-up is not measured.
    static World instance;
    return instance;
}

// A frame of the game loop: wait for the network, then run the frame.
void frame() {
    Engine::Network::WaitForActivity(std::chrono::milliseconds(1));
    Engine::Player::current()->Step(0.0f);
}

void EngineGets(benchmark::State& state) {
    const std::string url = world().base + "/small.json";
    for (auto _ : state) {
        int started = 0, done = 0;
        std::vector<std::shared_ptr<Engine::WebRequest>> running;
        while (done < kRequests) {
            // Tops the list up to eight. If a frame finishes three requests, five stay and three
            // new ones start; after the 1,000th start the list only drains.
            while (started < kRequests && static_cast<int>(running.size()) < kInFlight) {
                auto request = Engine::WebRequest::Get(url);
                request->SendWebRequest();
                running.push_back(std::move(request));
                ++started;
            }
            frame();
            // The predicate also counts, which works because erase_if applies it exactly once to
            // each element. A failed request counts as done too, since SkipWithError does not
            // leave the loop and the outer loop waits for all 1,000.
            std::erase_if(running, [&](const auto& r) {
                if (!r->isDone()) return false;
                if (r->result() != Engine::WebRequestResult::Success) state.SkipWithError(r->error().c_str());
                ++done;
                return true;
            });
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
// Wall time is used because much of the work is waiting, or runs on the server's thread, which
// this thread's CPU time would not show.
BENCHMARK(EngineGets)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drops the content but grows the string by as many spaces as bytes came. The full count must be
// returned, as libcurl ends a transfer with a write error on any other number.
std::size_t discard(char*, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(static_cast<std::size_t>(size * count), ' ');
    return size * count;
}

// The engine's transfer options, without the engine.
CURL* easyFor(const std::string& url, std::string* body) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
    return easy;
}

void CurlMultiGets(benchmark::State& state) {
    const std::string url = world().base + "/small.json";
    // Kept across iterations: connections are pooled in the multi handle, so the new easy handle
    // of each request can still reuse an open one.
    CURLM* multi = curl_multi_init();
    std::vector<std::string> bodies(kInFlight);
    for (auto _ : state) {
        int started = 0, done = 0, running = 0;
        // Used only as a counter: each null entry stands for one request that may still be
        // started.
        std::vector<CURL*> free;
        for (int i = 0; i < kInFlight; ++i) free.push_back(nullptr);
        while (done < kRequests) {
            while (started < kRequests && !free.empty()) {
                free.pop_back();
                const int slot = started % kInFlight;
                bodies[static_cast<std::size_t>(slot)].clear();
                curl_multi_add_handle(multi, easyFor(url, &bodies[static_cast<std::size_t>(slot)]));
                ++started;
            }
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                if (message->data.result != CURLE_OK) state.SkipWithError(curl_easy_strerror(message->data.result));
                // Copied out first, because the message is no longer valid once its handle is
                // removed from the multi handle.
                CURL* easy = message->easy_handle;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                free.push_back(nullptr);
                ++done;
            }
            // Waits at most 1 ms, and only when nothing new can start. With three places free and
            // requests left, it goes straight back to refilling.
            if (free.empty() || started == kRequests) curl_multi_poll(multi, nullptr, 0, 1, nullptr);
        }
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(CurlMultiGets)->Unit(benchmark::kMillisecond)->UseRealTime();

// Packet i carries 48 copies of one letter, which repeats after 26 packets: packet 27 is filled
// with 'b'.
std::vector<GameDataPacket> packets() {
    std::vector<GameDataPacket> list;
    for (int i = 0; i < kPacketsPerRequest; ++i)
        list.emplace_back(0, 0, 1000 + i, i, std::vector<uint8_t>(48, static_cast<uint8_t>('a' + i % 26)));
    return list;
}

void PacketRoundTrip(benchmark::State& state) {
    Tech::Vesk::Net::HttpPacketServer server(world().base + "/echo");
    auto sent = packets();
    for (auto _ : state) {
        // The task completes through the frames run below, so this thread has to keep stepping the
        // player instead of blocking on the result.
        auto task = server.Request(sent, "bench");
        while (!task.IsCompleted()) frame();
        if (task.Result().Packets.size() != kPacketsPerRequest) state.SkipWithError("lost packets");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PacketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Encoding and form escaping happen once, ahead of the loop, so only the POST and the decoding of
// its answer are timed.
void PacketRoundTripFloor(benchmark::State& state) {
    std::string text;
    for (const auto& packet : packets()) text += Tech::Vesk::Utils::Base64::Encode(packet.ToBytes());
    const std::string body = Engine::WWWForm::EscapeFormText(text + " bench");
    const std::string url = world().base + "/echo";
    std::string answer;
    CURL* easy = curl_easy_init();  // one handle: its connection is kept, as the engine keeps its own
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // libcurl does not copy these bytes, so the body has to live until the last transfer is over.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    // The plus sign turns the lambda into a plain function pointer; curl_easy_setopt is variadic
    // and would otherwise be handed the closure object.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* d, std::size_t s, std::size_t n, void* out) {
        static_cast<std::string*>(out)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    for (auto _ : state) {
        // The callback appends, so without this the first answer would stay in front and be
        // decoded again each time.
        answer.clear();
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("the POST failed");
        // Only the part before the first space is decoded; if there is none, find gives npos and
        // substr takes the whole answer.
        const auto bytes = Tech::Vesk::Utils::Base64::Decode(answer.substr(0, answer.find(' ')));
        benchmark::DoNotOptimize(bytes.data());
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PacketRoundTripFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
