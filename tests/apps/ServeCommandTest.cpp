/*
 * Tests the development web server at three levels: DevServer over real local connections, the
 * range parser by itself, and the serve command with its options and its end on an interrupt.
 * Requests are written as raw HTTP text and answers compared as raw text, so cut, stalled and
 * reset answers can be observed exactly. The fixture owns the served folder, the server and a log
 * that server threads fill while the test reads it, hence the lock around the log.
 */
#include <asio.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandList.h"
#include "DevServer.h"
#include "DevServerHttp.h"
#include "apps/CommandRun.h"

namespace Tech::Vesk::Cli {
namespace {

using Testing::Result;
using Testing::Usage;

/// One raw HTTP/1.1 exchange on a fresh connection; the whole answer as the
/// server sent it until it closed (or the answer's length was complete).
std::string roundTrip(int port, const std::string& request) {
    // The request is sent as given, malformed or not, since no HTTP library stands in between.
    // Errors while connecting or writing throw; errors while reading just end the answer.
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    asio::write(socket, asio::buffer(request));
    std::string answer;
    std::error_code error;
    std::array<char, 4096> chunk{};
    for (;;) {
        const std::size_t n = socket.read_some(asio::buffer(chunk), error);
        // A read may deliver its last bytes together with an error, so they are added before the
        // error is looked at.
        answer.append(chunk.data(), n);
        if (error) break;
        const auto headEnd = answer.find("\r\n\r\n");
        const auto length = answer.find("Content-Length: ");
        // The answer is complete once the head, its 4-byte blank line and the announced body have
        // arrived; 16 is the length of "Content-Length: ". A body shorter than announced never
        // meets this, so the loop then waits for the server to close.
        if (headEnd != std::string::npos && length != std::string::npos &&
            answer.size() >= headEnd + 4 + std::stoul(answer.substr(length + 16)))
            break;
    }
    return answer;
}

// Extra headers must each end with their own line break, because the blank line that ends the head
// follows them directly.
std::string get(int port, const std::string& path, const std::string& headers = {}) {
    return roundTrip(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n");
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a folder.
        root_ = std::filesystem::temp_directory_path() / ("vesk-serve-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "sub");
        std::ofstream(root_ / "sub" / "a.txt", std::ios::binary) << "0123456789";
        // Lies next to the root, one step above what the server may hand out, as the target for
        // the path and symlink test.
        std::ofstream(root_.parent_path() / "outside.txt") << "secret";
    }
    void TearDown() override {
        // The server goes first, while the folder it serves and the log it writes to still exist.
        // lines_ and lock_ are declared after server_ and would otherwise be destroyed before it.
        server_.reset();
        std::filesystem::remove_all(root_);
        std::filesystem::remove(root_.parent_path() / "outside.txt");
    }
    // Sets the root itself, replacing what the caller put there. The returned reference lasts
    // until TearDown or the next call of start().
    DevServer& start(DevServerOptions options = {}) {
        options.root = root_;
        server_.emplace(options);
        // Set before Start() so that the first request is already logged. The callback takes the
        // lock because it is not called on the test's thread.
        server_->SetLogger([this](const std::string& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        });
        server_->Start();
        return *server_;
    }
    // Returns a copy, so the caller can look through it while further requests are being logged.
    std::vector<std::string> lines() {
        std::lock_guard guard(lock_);
        return lines_;
    }

    std::filesystem::path root_;
    std::optional<DevServer> server_;
    std::mutex lock_;
    std::vector<std::string> lines_;
};

TEST_F(DevServerTest, ServesFilesAndByteRanges) {
    const int port = start().Port();
    EXPECT_TRUE(get(port, "/sub/a.txt").ends_with("\r\n\r\n0123456789"));
    // Both ends of a range count: bytes 2-4 of "0123456789" are the three bytes "234". "-3" asks
    // for the last three bytes, and "7-" for everything from offset 7.
    const std::string part = get(port, "/sub/a.txt", "Range: bytes=2-4\r\n");
    EXPECT_TRUE(part.starts_with("HTTP/1.1 206 Partial Content\r\n")) << part;
    EXPECT_NE(part.find("Content-Range: bytes 2-4/10\r\n"), std::string::npos);
    EXPECT_TRUE(part.ends_with("\r\n\r\n234"));
    EXPECT_TRUE(get(port, "/sub/a.txt", "Range: bytes=-3\r\n").ends_with("789"));
    EXPECT_TRUE(get(port, "/sub/a.txt", "Range: bytes=7-\r\n").ends_with("789"));
    // The file has 10 bytes, at offsets 0 to 9, so 10 is the first start that cannot be satisfied.
    const std::string beyond = get(port, "/sub/a.txt", "Range: bytes=10-\r\n");
    EXPECT_TRUE(beyond.starts_with("HTTP/1.1 416 Range Not Satisfiable\r\n"));
    EXPECT_NE(beyond.find("Content-Range: bytes */10\r\n"), std::string::npos);
}

TEST_F(DevServerTest, NeverServesWhatLiesOutsideTheRoot) {
    std::filesystem::create_symlink(root_.parent_path() / "outside.txt", root_ / "link.txt");
    const int port = start().Port();
    // Plain and percent-encoded parent steps, a symlink that leads out, a folder and an invalid
    // escape all get the same 404, so the answer does not tell them apart.
    for (const char* path : {"/../outside.txt", "/sub/../../outside.txt", "/%2E%2E/outside.txt", "/link.txt", "/sub", "/%zz"})
        EXPECT_TRUE(get(port, path).starts_with("HTTP/1.1 404 Not Found\r\n")) << path;
}

TEST_F(DevServerTest, EchoesPacketsAndAnswersJson) {
    const int port = start().Port();
    // A packet of code 3, info 4 and the data {"a":1}, form-encoded, then an extra text.
    const std::string packet = "AAAABwAAAAAAAAAAAAAAAAAAAAMAAAAEeyJhIjoxfQ%3D%3D";
    // The body is form-encoded, so the echo shows it decoded: "%3D" comes back as "=" and "+" as a
    // space.
    const std::string body = packet + "+more";
    const std::string echo = roundTrip(port, "POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                                                "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_TRUE(echo.ends_with("\r\n\r\nAAAABwAAAAAAAAAAAAAAAAAAAAMAAAAEeyJhIjoxfQ== more")) << echo;
    const std::string json = roundTrip(port, "POST /json HTTP/1.1\r\nContent-Length: " + std::to_string(packet.size()) +
                                                "\r\nConnection: close\r\n\r\n" + packet);
    EXPECT_TRUE(json.starts_with("HTTP/1.1 200 OK\r\n"));
    // The log is read without waiting, so a request's line must be written before the client has
    // its full answer.
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_NE(lines()[0].find("\"POST /echo HTTP/1.1\" 200"), std::string::npos) << lines()[0];
}

TEST_F(DevServerTest, FaultsHitTheirShareOfRequestsSpreadEvenly) {
    DevServerOptions options;
    options.fault = Fault::Status500;
    // A share of one half hits every second request, beginning with the second one. The expected
    // pattern relies on an even spread; a random choice would not give a fixed order.
    options.faultShare = 0.5;
    const int port = start(options).Port();
    std::vector<bool> failed;
    for (int i = 0; i < 6; ++i) failed.push_back(get(port, "/sub/a.txt").starts_with("HTTP/1.1 500 "));
    EXPECT_EQ(failed, (std::vector<bool>{false, true, false, true, false, true}));
    EXPECT_NE(lines()[1].find("(fault 500)"), std::string::npos);
}

TEST_F(DevServerTest, TruncateAndStallSendHalfTheBody) {
    DevServer& server = start();
    server.Stop();
    // The plan is changed while the server is stopped. Request numbers start at 1, so the first
    // request is cut short and the next one stalls.
    server.SetFaultPlan([](const RequestInfo& r) { return r.number == 1 ? Fault::Truncate : Fault::Stall; });
    server.Start();
    // The port is asked for again, since it may differ after a restart.
    const std::string truncated = get(server.Port(), "/sub/a.txt");
    // The head still announces 10 bytes, but just the first 5 follow before the connection closes.
    EXPECT_TRUE(truncated.ends_with("Content-Length: 10\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n01234")) << truncated;
    // A stalled answer stops after half the body; the server closes it when it stops.
    std::thread stop([&] {
        while (lines().size() < 2) std::this_thread::yield();
        // A stalled connection stays open, so get() below would block without this second thread.
        // Waiting for two log lines makes sure the stalled request has reached the server before
        // it is stopped.
        server.Stop();
    });
    EXPECT_TRUE(get(server.Port(), "/sub/a.txt").ends_with("\r\n\r\n01234"));
    stop.join();
}

TEST_F(DevServerTest, AResetGivesNoAnswer) {
    DevServerOptions options;
    options.fault = Fault::Reset;
    const int port = start(options).Port();
    // The reset ends the first read with an error and no bytes, so the answer is empty, without
    // even a status line.
    EXPECT_EQ(get(port, "/sub/a.txt"), "");
    EXPECT_NE(lines()[0].find("reset (fault reset)"), std::string::npos);
}

TEST_F(DevServerTest, RefusesRequestsItCannotRead) {
    const int port = start().Port();
    // Three different refusals: a request line that cannot be split into its parts, a body
    // encoding that is not supported, and a method that is not allowed.
    EXPECT_TRUE(roundTrip(port, "BROKEN\r\n\r\n").starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_TRUE(roundTrip(port, "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n").starts_with("HTTP/1.1 501 "));
    EXPECT_TRUE(roundTrip(port, "PUT /x HTTP/1.1\r\nConnection: close\r\n\r\n").starts_with("HTTP/1.1 405 "));
}

TEST(DevServerHttp, ParsesRanges) {
    using Http::ParseRange;
    // The result is half-open: a first offset and an end one past the last byte, so "0-0" is one
    // byte, {0, 1}. Ends beyond the size of 5 are cut to it, and a suffix longer than the content
    // means the whole of it.
    EXPECT_EQ(ParseRange("bytes=0-0", 5), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    EXPECT_EQ(ParseRange("bytes=3-100", 5), (std::pair<std::uint64_t, std::uint64_t>{3, 5}));
    EXPECT_EQ(ParseRange("bytes=-9", 5), (std::pair<std::uint64_t, std::uint64_t>{0, 5}));
    // Empty results cover a start at the size, a reversed range, several ranges, another unit, a
    // suffix of zero bytes and a start that is not a number.
    for (const char* bad : {"bytes=5-", "bytes=3-1", "bytes=0-1,3-4", "items=0-1", "bytes=-0", "bytes=x-"})
        EXPECT_EQ(ParseRange(bad, 5), std::nullopt) << bad;
}

// The command itself: options, the listening line, Ctrl+C.

/// An output stream that a server thread may write while the test reads it.
class SharedOut : public std::stringbuf {
public:
    // Copies the text under the lock, so the test never looks at a buffer that is being written.
    std::string text() {
        std::lock_guard guard(lock_);
        return str();
    }

protected:
    int sync() override { return 0; }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard guard(lock_);
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        std::lock_guard guard(lock_);
        return std::stringbuf::overflow(c);
    }

private:
    std::recursive_mutex lock_;  // the base's xsputn calls overflow
};

TEST(ServeCommand, ServesUntilInterruptedAndLogsEachRequest) {
    SharedOut outBuffer;
    std::ostream out(&outBuffer);
    std::ostringstream err;
    int code = -1;
    // The command blocks until it is interrupted, so it runs on its own thread. Port 0 lets the
    // system choose a free port, which the test then takes from the printed line.
    std::thread command([&] { code = RunServeCommand(std::vector<std::string>{"--port", "0"}, out, err); });
    std::string text;
    while ((text = outBuffer.text()).find('\n') == std::string::npos) std::this_thread::yield();
    // The address contains earlier colons, after "serve" and "http"; the last one stands before
    // the port.
    const auto colon = text.rfind(':');
    const int port = std::stoi(text.substr(colon + 1));
    EXPECT_TRUE(text.starts_with("vesk serve: listening on http://127.0.0.1:")) << text;
    // An answered request shows that the command is up. The interrupt below goes to the whole
    // process and would end the test run by default if the command were not there to handle it.
    EXPECT_TRUE(get(port, "/none").starts_with("HTTP/1.1 404"));
    ::kill(::getpid(), SIGINT);
    // The join also makes it valid to read code, which the other thread writes.
    command.join();
    EXPECT_EQ(code, 0);
    EXPECT_NE(outBuffer.text().find("\"GET /none HTTP/1.1\" 404"), std::string::npos);
    EXPECT_TRUE(outBuffer.text().ends_with("vesk serve: stopped after 1 request\n")) << outBuffer.text();
}

class ServeUsage : public ::testing::TestWithParam<Usage> {};

TEST_P(ServeUsage, NamesTheProblem) {
    const Result r = Testing::RunCommand(RunServeCommand, GetParam().args);
    EXPECT_EQ(r.code, 2);
    // Just the first line of the error text is compared, so what follows it may change freely.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().firstLine);
}

// The numeric rows lie just outside the accepted kind of value: 70000 is above 65535 and a share
// of 2 is above 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServeUsage,
    ::testing::Values(Usage{"badPort", {"--port", "70000"}, "vesk serve: --port needs a port number 0..65535"},
                      Usage{"noRoot", {"--root"}, "vesk serve: --root needs a folder"},
                      Usage{"badFault", {"--fault", "slow"}, "vesk serve: --fault needs stall, reset, truncate or 500"},
                      Usage{"badShare", {"--fault-share", "2"}, "vesk serve: --fault-share needs a number 0..1"},
                      Usage{"unknown", {"--verbose"}, "vesk serve: unknown argument '--verbose'"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ServeCommand, AFolderThatIsNotOneFails) {
    const Result r = Testing::RunCommand(RunServeCommand, {"--port", "0", "--root", "/no/such/folder"});
    // The arguments are well formed and the folder is what fails, so the code is 1 rather than the
    // 2 of the usage errors.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("'/no/such/folder' is not a folder"), std::string::npos);
}

} // namespace
} // namespace Tech::Vesk::Cli
