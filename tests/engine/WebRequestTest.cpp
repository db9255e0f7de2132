#include "engine/WebRequest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DevServer.h"
#include "common/EngineFixture.h"
#include "common/NetWait.h"
#include "common/RawZip.h"
#include "engine/Network.h"
#include "engine/internal/DownloadFile.h"

namespace EngineTests {
namespace {

using Tech::Vesk::Testing::EngineFixture;

using Engine::WebRequest;
using Engine::WebRequestResult;
using Tech::Vesk::Cli::DevServer;
using Tech::Vesk::Cli::DevServerOptions;
using Tech::Vesk::Cli::Fault;
using Tech::Vesk::Cli::RequestInfo;

class WebRequestTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root_ = folder() / "www";
        std::filesystem::create_directories(root_);
        write("small.txt", "hello");
        write("big.bin", std::string(200'000, 'x'));
    }
    void TearDown() override {
        if (server_) server_->Stop();
        EngineFixture::TearDown();
    }

    void write(const std::string& name, const std::string& content) {
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const std::filesystem::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    /// A GET of `path` into the file `file`.
    std::shared_ptr<WebRequest> download(const std::string& path, const std::filesystem::path& file, bool resume) {
        auto request = WebRequest::Get(server_->BaseUrl() + path);
        request->SetDownloadFile(file.string(), resume);
        request->SendWebRequest();
        return request;
    }
    DevServer& server(Fault fault = Fault::None) {
        DevServerOptions options;
        options.root = root_;
        options.fault = fault;
        server_.emplace(options);
        server_->Start();
        return *server_;
    }
    bool finish(const std::shared_ptr<WebRequest>& request) {
        return Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->isDone(); });
    }

    std::filesystem::path root_;
    std::optional<DevServer> server_;
};

TEST_F(WebRequestTest, GetsABody) {
    auto request = WebRequest::Get(server().BaseUrl() + "/small.txt");
    EXPECT_EQ(request->result(), WebRequestResult::InProgress);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello");
    EXPECT_EQ(request->downloadedBytes(), 5u);
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->responseHeader("CONTENT-LENGTH"), "5");
}

struct FailureCase {
    const char* name;
    Fault fault;
    const char* path;
    WebRequestResult result;
    const char* error;  // the error text starts so; empty: any
};

class WebRequestFailure : public WebRequestTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebRequestFailure, EndsWithItsResultKind) {
    const FailureCase& c = GetParam();
    auto request = WebRequest::Get(server(c.fault).BaseUrl() + c.path);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_TRUE(request->error().starts_with(c.error)) << request->error();
    EXPECT_EQ(request->downloadProgress(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WebRequestFailure,
    ::testing::Values(FailureCase{"missing", Fault::None, "/none.txt", WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
                      FailureCase{"status500", Fault::Status500, "/small.txt", WebRequestResult::ProtocolError,
                                  "HTTP/1.1 500 Internal Server Error"},
                      FailureCase{"reset", Fault::Reset, "/small.txt", WebRequestResult::ConnectionError, ""},
                      FailureCase{"truncate", Fault::Truncate, "/big.bin", WebRequestResult::ConnectionError, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebRequestTest, AnUnreachableServerIsAConnectionError) {
    const int port = server().Port();
    server_->Stop();
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/small.txt");
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, PostsTextFormEncodedAndFormsAsFields) {
    std::vector<std::string> bodies;
    DevServer& s = server();
    s.Stop();
    s.SetFaultPlan([&](const RequestInfo& info) {
        bodies.push_back(info.body);
        return Fault::None;
    });
    s.Start();
    auto text = WebRequest::PostText(s.BaseUrl() + "/small.txt", "a b+c/=é");
    Engine::WWWForm form;
    form.AddField("name", "Ann Lee");
    form.AddField("x", "1&2");
    auto fields = WebRequest::Post(s.BaseUrl() + "/small.txt", form);
    text->SendWebRequest();
    ASSERT_TRUE(finish(text));
    fields->SendWebRequest();
    ASSERT_TRUE(finish(fields));
    EXPECT_EQ(bodies, (std::vector<std::string>{"a+b%2Bc%2F%3D%C3%A9", "name=Ann+Lee&x=1%262"}));
    EXPECT_EQ(fields->uploadedBytes(), fields->uploadData().size());
}

TEST_F(WebRequestTest, ReportsProgressAndAbortsMidTransfer) {
    const int filesBefore = Tech::Vesk::Testing::OpenFileCount();
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    ASSERT_TRUE(Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->downloadedBytes() == 100'000; }));
    EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
    EXPECT_FALSE(request->isDone());
    int completions = 0;
    request->AddCompleted([&](Engine::AsyncOperation&) { ++completions; });
    request->Abort();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(Engine::Network::RunningRequests(), 0);
    server_.reset();             // the server's side of the connection lives in this process too
    Engine::Player::Shutdown();  // drops libcurl's pooled connections and wake-up pipe too
    EXPECT_EQ(Tech::Vesk::Testing::OpenFileCount(), filesBefore);
}

TEST_F(WebRequestTest, DisposeEndsTheTransferAndFreesTheBody) {
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    ASSERT_TRUE(Tech::Vesk::Testing::RunFramesUntil(player(), [&] { return request->downloadedBytes() > 0; }));
    request->Dispose();
    EXPECT_TRUE(request->isDisposed());
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->data().empty());
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
    request->Dispose();  // again: nothing
}

TEST_F(WebRequestTest, ShutdownAbortsWhatIsStillRunning) {
    auto request = WebRequest::Get(server(Fault::Stall).BaseUrl() + "/big.bin");
    request->SendWebRequest();
    bool completed = false;
    request->AddCompleted([&](Engine::AsyncOperation&) { completed = true; });
    StepFrames(1);
    Engine::Player::Shutdown();
    EXPECT_TRUE(completed);
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, ReadsLocalFilesWithoutTheirQuery) {
    const std::string path = (root_ / "big.bin").string();
    auto request = WebRequest::Get("file://" + path + "?_ts_=1");
    request->SendWebRequest();
    EXPECT_EQ(Engine::Network::RunningRequests(), 1);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
    EXPECT_EQ(request->data().size(), 200'000u);
}

TEST_F(WebRequestTest, AMissingLocalFileIsAConnectionError) {
    const std::string path = (root_ / "none.txt").string();
    auto request = WebRequest::Get("file://" + path);
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Cannot read file '" + path + "': no such file");
}

TEST_F(WebRequestTest, DownloadsIntoAFileInsteadOfMemory) {
    server();
    const auto file = folder() / "big.part";
    put(file, "old content, longer than nothing");
    auto request = download("/big.bin", file, false);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(read(file), std::string(200'000, 'x'));
    EXPECT_TRUE(request->data().empty());
    EXPECT_EQ(request->downloadedBytes(), 200'000u);
    EXPECT_EQ(request->resumedBytes(), 0u);
    EXPECT_EQ(request->downloadFile(), file.string());
}

TEST_F(WebRequestTest, ResumesAFileWithARange) {
    std::string content;
    for (int i = 0; i < 50'000; ++i) content += static_cast<char>('a' + i % 26);
    write("letters.bin", content);
    server();
    const auto file = folder() / "letters.part";
    put(file, content.substr(0, 12'345));
    auto request = download("/letters.bin", file, true);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->responseCode(), 206);
    EXPECT_EQ(request->resumedBytes(), 12'345u);
    EXPECT_EQ(request->downloadedBytes(), content.size() - 12'345u);
    EXPECT_EQ(read(file), content);
}

TEST_F(WebRequestTest, ABrokenDownloadKeepsWhatCameAndResumesFromThere) {
    server(Fault::Truncate);
    const auto file = folder() / "big.part";
    auto broken = download("/big.bin", file, true);
    ASSERT_TRUE(finish(broken));
    EXPECT_EQ(broken->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(read(file), std::string(100'000, 'x')) << "the half that came stays";
    server();
    auto resumed = download("/big.bin", file, true);
    ASSERT_TRUE(finish(resumed));
    EXPECT_EQ(resumed->result(), WebRequestResult::Success) << resumed->error();
    EXPECT_EQ(resumed->resumedBytes(), 100'000u);
    EXPECT_EQ(read(file), std::string(200'000, 'x'));
}

struct LeftAloneCase {
    const char* name;
    const char* path;
    bool resume;
    const char* content;  // the file before
    long status;
};

class DownloadErrorAnswer : public WebRequestTest, public ::testing::WithParamInterface<LeftAloneCase> {};

TEST_P(DownloadErrorAnswer, LeavesTheFileAsItWas) {
    const LeftAloneCase& c = GetParam();
    server();
    const auto file = folder() / "kept.part";
    put(file, c.content);
    auto request = download(c.path, file, c.resume);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->responseCode(), c.status);
    EXPECT_EQ(read(file), c.content);
    EXPECT_FALSE(request->data().empty()) << "the error answer's body is kept";
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadErrorAnswer,
                         ::testing::Values(LeftAloneCase{"missing", "/none.txt", false, "mine", 404},
                                           LeftAloneCase{"rangePastTheEnd", "/small.txt", true, "hello and more", 416}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebRequestTest, AFileThatCannotBeWrittenIsADataProcessingError) {
    server();
    const auto file = folder() / "no-such-folder" / "small.part";
    auto request = download("/small.txt", file, false);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request->error(), "Cannot write '" + file.string() + "': No such file or directory");
}

TEST_F(WebRequestTest, AnEmptyAnswerEmptiesTheFile) {
    write("empty.txt", "");
    server();
    const auto file = folder() / "empty.part";
    put(file, "something");
    auto request = download("/empty.txt", file, false);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(read(file), "");
}

TEST_F(WebRequestTest, DownloadsALocalFileIntoAFile) {
    const auto file = folder() / "copy.part";
    put(file, "xxxx");
    auto request = WebRequest::Get("file://" + (root_ / "big.bin").string());
    request->SetDownloadFile(file.string(), true);  // a local read is whole: no range
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(read(file), std::string(200'000, 'x'));
    EXPECT_THROW(request->SetDownloadFile(file.string()), std::logic_error);
}

TEST(DownloadFileTest, ARangeAnswerForOtherBytesIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("vesk-download-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = (dir / "part").string();
    std::ofstream(file, std::ios::binary) << "0123456789";
    Engine::detail::DownloadFile sink(file, true);
    sink.Prepare();
    EXPECT_EQ(sink.rangeStart(), 10u);
    std::vector<uint8_t> memory;
    try {
        sink.Write(206, "bytes 5-20/21", "56789", 5, memory);
        ADD_FAILURE() << "a range from byte 5 continued a file of 10 bytes";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The server answered the range from byte 10 of '" + file + "' with 'bytes 5-20/21'");
    }
    Engine::detail::DownloadFile matching(file, true);
    matching.Prepare();
    EXPECT_EQ(matching.Write(206, "bytes 10-12/13", "abc", 3, memory), Engine::detail::DownloadFile::Took::File);
    matching.Finish(206, true);
    EXPECT_EQ(matching.resumedBytes(), 10u);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0123456789abc");
    std::filesystem::remove_all(dir);
}
// An entry of 2.5 MiB takes three frames' slices; its bytes differ by
// position, so a slice out of place would show.
TEST_F(WebRequestTest, ReadsAnArchiveEntryInSlices) {
    std::string big(5 << 19, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    const auto zip = Tech::Vesk::Testing::MakeRawZip({{"assets/big.bin", big}, {"assets/small.txt", "hello"}});
    write("package.apk", std::string(zip.begin(), zip.end()));
    auto request = WebRequest::Get("jar:file://" + (root_ / "package.apk").string() + "!/assets/big.bin");
    request->SendWebRequest();
    int frames = 0;
    while (!request->isDone() && frames < 100) {
        StepFrames(1);
        ++frames;
        if (!request->isDone()) {
            EXPECT_EQ(request->downloadedBytes(), std::min<std::uint64_t>(frames * (1u << 20), big.size()));
        }
    }
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(request->text() == big);
    EXPECT_EQ(request->downloadProgress(), 1.0f);
}

struct ArchiveFailure {
    const char* name;
    std::size_t size;    // of the entry read; 0: an entry of the archive that does not exist
    bool damaged;        // its stored data changed after the archive was written
    bool archive;        // false: the file is not a zip archive
    WebRequestResult result;
    const char* error;   // after the archive's path, "@" standing for it
};

void PrintTo(const ArchiveFailure& c, std::ostream* os) { *os << c.name; }

class WebRequestArchiveFailure : public WebRequestTest, public ::testing::WithParamInterface<ArchiveFailure> {};

TEST_P(WebRequestArchiveFailure, EndsWithItsResultKindAndError) {
    const ArchiveFailure& c = GetParam();
    std::string content(std::max<std::size_t>(c.size, 1), 'x');
    content.replace(0, 20, "the entry's own data");
    auto zip = Tech::Vesk::Testing::MakeRawZip({{"assets/data.bin", content, false, true}});
    if (c.damaged) zip = Tech::Vesk::Testing::DamagedRawZip(zip, content);
    write("package.apk", c.archive ? std::string(zip.begin(), zip.end()) : "no archive");
    const std::string archive = (root_ / "package.apk").string();
    auto request = WebRequest::Get("jar:file://" + archive + (c.size ? "!/assets/data.bin" : "!/assets/none"));
    request->SendWebRequest();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    std::string error = c.error;
    error.replace(error.find('@'), 1, archive);
    EXPECT_EQ(request->error(), error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebRequestArchiveFailure,
    ::testing::Values(ArchiveFailure{"missingEntry", 0, false, true, WebRequestResult::ConnectionError,
                                     "No entry 'assets/none' of '@'"},
                      ArchiveFailure{"notAnArchive", 100, false, false, WebRequestResult::ConnectionError,
                                     "Cannot open archive '@': Not a zip archive"},
                      ArchiveFailure{"damagedInOneSlice", 100, true, true, WebRequestResult::DataProcessingError,
                                     "Cannot read entry 'assets/data.bin' of '@': its data does not match its checksum"},
                      ArchiveFailure{"damagedInTwoSlices", (1 << 20) + 100, true, true, WebRequestResult::DataProcessingError,
                                     "Cannot read entry 'assets/data.bin' of '@': its data does not match its checksum"},
                      ArchiveFailure{"damagedInWholeSlices", 1 << 20, true, true, WebRequestResult::DataProcessingError,
                                     "Cannot read entry 'assets/data.bin' of '@': its data does not match its checksum"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebRequestTest, SendingTwiceIsRefused) {
    auto request = WebRequest::Get("file:///none");
    request->SendWebRequest();
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, OtherThreadsAreRefused) {
    std::atomic<bool> refused = false;
    std::thread([&] {
        try {
            WebRequest::Get("http://127.0.0.1/");
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

} // namespace
} // namespace EngineTests
