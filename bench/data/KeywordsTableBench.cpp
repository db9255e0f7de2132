// KeywordsTable::Find with 1,000 words over 1 MB of text: the byte trie
// (Find) beside the plain per-position scan over the sorted lists
// (FindByScan, given the text already in UTF-16). Both report the number of
// occurrences, which must be equal.

#include <benchmark/benchmark.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <utf8cpp/utf8.h>

#include "lite/data/KeywordsTable.h"

namespace {

using Tech::Vesk::Algo::String::KeywordsTable;

struct Corpus {
    std::vector<std::string> words;
    std::string text;
    std::u16string units;
};

const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        std::mt19937 rng(1234);
        auto word = [&](std::size_t minLength, std::size_t maxLength) {
            std::string w;
            const std::size_t n = minLength + rng() % (maxLength - minLength + 1);
            for (std::size_t i = 0; i < n; ++i) w += static_cast<char>('a' + rng() % 26);
            return w;
        };
        const char* hanzi[] = {"你", "好", "世", "界", "游", "戏", "宝", "石"};
        for (int i = 0; i < 900; ++i) out.words.push_back(word(3, 10));
        for (int i = 0; i < 100; ++i) out.words.push_back(std::string(hanzi[rng() % 8]) + hanzi[rng() % 8]);
        while (out.text.size() < (1u << 20)) {
            if (rng() % 10 == 0) out.text += out.words[rng() % out.words.size()];
            else if (rng() % 8 == 0) out.text += hanzi[rng() % 8];
            else out.text += word(1, 9);
            out.text += ' ';
        }
        utf8::utf8to16(out.text.begin(), out.text.end(), std::back_inserter(out.units));
        return out;
    }();
    return c;
}

void BM_KeywordsFind(benchmark::State& state) {
    const Corpus& c = corpus();
    const KeywordsTable table(c.words);
    std::size_t found = 0;
    for (auto _ : state) {
        auto results = table.Find(c.text);
        found = results ? results->size() : 0;
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_KeywordsFind)->Unit(benchmark::kMillisecond);

void BM_KeywordsFindByScan(benchmark::State& state) {
    const Corpus& c = corpus();
    const KeywordsTable table(c.words);
    std::size_t found = 0;
    for (auto _ : state) {
        auto results = table.FindByScan(c.units);
        found = results ? results->size() : 0;
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_KeywordsFindByScan)->Unit(benchmark::kMillisecond);

void BM_KeywordsReplace(benchmark::State& state) {
    const Corpus& c = corpus();
    const KeywordsTable table(c.words);
    for (auto _ : state) {
        std::string out = table.Replace(c.text, "***");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
}
BENCHMARK(BM_KeywordsReplace)->Unit(benchmark::kMillisecond);

} // namespace
