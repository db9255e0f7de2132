#pragma once
// CapturedLog: the one query API of the test log captures, LogCapture (the
// framework's Log facade) and EngineLogCapture (the engine's Debug log). A
// record type names its level `type` and its text `message`.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Testing {

template <class Record>
class CapturedLog {
public:
    using Level = decltype(Record::type);

    /// Copies of the records so far, oldest first.
    std::vector<Record> records() const {
        std::lock_guard guard(store_->lock);
        return store_->records;
    }
    /// The message texts so far, oldest first.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Record& r : records()) out.push_back(r.message);
        return out;
    }
    /// The message texts of one level, oldest first.
    std::vector<std::string> messages(Level type) const {
        std::vector<std::string> out;
        for (const Record& r : records())
            if (r.type == type) out.push_back(r.message);
        return out;
    }

    /// Whether a record of `type` has exactly the message `text`.
    bool Contains(Level type, std::string_view text) const { return Count(type, text) > 0; }
    /// Whether a record of any level has a message containing `part`.
    bool ContainsPart(std::string_view part) const { return CountPart(part) > 0; }
    /// Whether a record of `type` has a message containing `part`.
    bool ContainsPart(Level type, std::string_view part) const {
        return countIf([&](const Record& r) { return r.type == type && has(r, part); }) > 0;
    }

    /// Number of records so far.
    int Count() const {
        return countIf([](const Record&) { return true; });
    }
    /// Number of records of `type`.
    int Count(Level type) const {
        return countIf([&](const Record& r) { return r.type == type; });
    }
    /// Number of records of `type` with exactly the message `text`.
    int Count(Level type, std::string_view text) const {
        return countIf([&](const Record& r) { return r.type == type && r.message == text; });
    }
    /// Number of records of any level whose message contains `part`.
    int CountPart(std::string_view part) const {
        return countIf([&](const Record& r) { return has(r, part); });
    }

    /// Forgets the records so far.
    void Clear() {
        std::lock_guard guard(store_->lock);
        store_->records.clear();
    }

protected:
    // Shared with the sink that feeds it, so a record arriving after the
    // capture is gone (from a thread still running) lands in a buffer that
    // nobody reads.
    struct Store {
        mutable std::mutex lock;
        std::vector<Record> records;

        void Add(Record r) {
            std::lock_guard guard(lock);
            records.push_back(std::move(r));
        }
    };
    std::shared_ptr<Store> store_ = std::make_shared<Store>();

private:
    static bool has(const Record& r, std::string_view part) { return r.message.find(part) != std::string::npos; }

    template <class P>
    int countIf(P&& pred) const {
        std::lock_guard guard(store_->lock);
        return static_cast<int>(std::count_if(store_->records.begin(), store_->records.end(), pred));
    }
};

} // namespace Tech::Vesk::Testing
