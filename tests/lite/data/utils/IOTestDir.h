#pragma once
// IOTestDir: a fresh temporary directory per test, made the working
// directory, with the IOUtils retry pauses recorded instead of slept.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lite/data/utils/IORetry.h"

namespace Tech::Vesk::Testing {

class IOTestDir : public ::testing::Test {
protected:
    /// The pauses requested so far, in ms (tests run one per process).
    static inline std::vector<long> pauses;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(root);
        pauses.clear();
        oldPause_ = Utils::detail::SetRetryPause([](std::chrono::milliseconds ms) { pauses.push_back(ms.count()); });
    }

    void TearDown() override {
        Utils::detail::SetRetryPause(oldPause_);
        std::filesystem::current_path(oldCwd_);
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }

    /// The absolute name of `relative` inside the test directory.
    std::string at(const std::string& relative) const { return (root / relative).string(); }

    /// Writes `text` to `relative` (directories created) without the code under test.
    std::string put(const std::string& relative, std::string_view text) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        return path.string();
    }

    /// The content of `relative`, read without the code under test.
    std::string content(const std::string& relative) const {
        const auto path = root / relative;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) return "<missing>";
        std::string text(size, '\0');
        std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(size));
        return text;
    }

    /// Names in the test directory's top level, sorted.
    std::vector<std::string> topNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root;

private:
    std::filesystem::path oldCwd_;
    Utils::detail::RetryPause oldPause_ = nullptr;
};

} // namespace Tech::Vesk::Testing
