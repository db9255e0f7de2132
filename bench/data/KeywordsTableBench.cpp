// KeywordsTable::Find over 1 MB of text, with 1,000 words (goal: at least
// 0.13 GB/s) and with 10,000 (more states than the automaton's rows hold, so
// the deep ones walk their edges): the byte automaton (Find) beside the
// plain per-position scan over the sorted lists (FindByScan, given the text
// already in UTF-16). Both report the number of occurrences, which must be
// equal.

#include <benchmark/benchmark.h>

#include <iterator>
#include <map>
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

// Nine in ten words of Latin letters, one in ten of two Chinese characters;
// the text is random words of letters with one in ten from the list.
Corpus makeCorpus(int wordCount) {
    Corpus out;
    std::mt19937 rng(1234);
    auto word = [&](std::size_t minLength, std::size_t maxLength) {
        std::string w;
        const std::size_t n = minLength + rng() % (maxLength - minLength + 1);
        for (std::size_t i = 0; i < n; ++i) w += static_cast<char>('a' + rng() % 26);
        return w;
    };
    const char* hanzi[] = {"你", "好", "世", "界", "游", "戏", "宝", "石"};
    for (int i = 0; i < wordCount * 9 / 10; ++i) out.words.push_back(word(3, 10));
    for (int i = 0; i < wordCount / 10; ++i) out.words.push_back(std::string(hanzi[rng() % 8]) + hanzi[rng() % 8]);
    while (out.text.size() < (1u << 20)) {
        if (rng() % 10 == 0) out.text += out.words[rng() % out.words.size()];
        else if (rng() % 8 == 0) out.text += hanzi[rng() % 8];
        else out.text += word(1, 9);
        out.text += ' ';
    }
    utf8::utf8to16(out.text.begin(), out.text.end(), std::back_inserter(out.units));
    return out;
}

const Corpus& corpus(int wordCount) {
    static std::map<int, Corpus> made;
    auto it = made.find(wordCount);
    if (it == made.end()) it = made.emplace(wordCount, makeCorpus(wordCount)).first;
    return it->second;
}

void BM_KeywordsFind(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_KeywordsFind)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_KeywordsFindByScan(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_KeywordsFindByScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_KeywordsReplace(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const KeywordsTable table(c.words);
    for (auto _ : state) {
        std::string out = table.Replace(c.text, "***");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
}
BENCHMARK(BM_KeywordsReplace)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
