// CSV parsing speed in MB/s on one generated table (100,000 rows of six
// cells: ints, words, quoted cells with commas and doubled quotes, floats,
// Chinese text, empty cells), beside a peer library (fast-cpp-csv-parser,
// Debian libfccp-dev, when installed) and the floor: std::getline with a
// quote-state splitter. ParseCSV keeps the whole table (goal: at least
// 300 MB/s and ahead of the peer, which keeps nothing but six strings). The table is also written to a file, named on
// standard error, so other readers can be timed on the same bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lite/data/CSVData.h"
#include "lite/data/CsvReader.h"

#if __has_include(<libfccp/csv.h>)
#define CSV_IO_NO_THREAD
// The peer's own code trips a GCC warning that is not ours to fix.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#endif
#include <libfccp/csv.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define VESK_BENCH_HAS_FCCP 1
#endif

namespace {

using namespace Tech::Vesk::Data;

constexpr int kRows = 100'000;

const std::string& table() {
    static const std::string text = [] {
        std::mt19937 rng(42);
        const char* words[] = {"sword", "shield", "potion", "arrow", "gem", "scroll", "ring", "boots"};
        const char* chinese[] = {"宝剑", "盾牌", "药水", "弓箭"};
        std::string out = "id,name,desc,weight,label,note\n";
        for (int i = 0; i < kRows; ++i) {
            out += std::to_string(i) + ",";
            out += words[rng() % 8];
            out += ",\"A " + std::string(words[rng() % 8]) + ", said \"\"hi\"\"\",";
            out += std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100) + ",";
            out += chinese[rng() % 4];
            out += ",\n";
        }
        const char* dir = std::getenv("TMPDIR");
        const auto path = std::filesystem::path(dir ? dir : "/tmp") / "vesk-bench-table.csv";
        std::ofstream(path, std::ios::binary) << out;
        std::fprintf(stderr, "CSV table: %s (%zu bytes)\n", path.c_str(), out.size());
        return out;
    }();
    return text;
}

void report(benchmark::State& state, std::size_t rows) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table().size()));
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_CsvParseCSV(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto parsed = CSVData::ParseCSV(std::string_view(text));
        rows = parsed->size();
        benchmark::DoNotOptimize(parsed);
    }
    report(state, rows);
}
BENCHMARK(BM_CsvParseCSV)->Unit(benchmark::kMillisecond);

// The table, then a string of every cell: what a reader that makes every
// cell's string (the peer) does.
void BM_CsvParseCSVThenEveryCell(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto parsed = CSVData::ParseCSV(std::string_view(text));
        for (CsvRowView row : *parsed) {
            for (std::string_view cell : row) {
                std::string copy(cell);
                benchmark::DoNotOptimize(copy);
            }
        }
        rows = parsed->size();
        benchmark::DoNotOptimize(parsed);
    }
    report(state, rows);
}
BENCHMARK(BM_CsvParseCSVThenEveryCell)->Unit(benchmark::kMillisecond);

// The scanner alone: records and cell places, no cell strings.
void BM_CsvReaderScan(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        CSV::CsvReader reader(text);
        rows = 0;
        std::size_t cells = 0;
        while (reader.ReadNextRecord()) {
            cells += reader.Fields().size();
            ++rows;
        }
        benchmark::DoNotOptimize(cells);
    }
    report(state, rows);
}
BENCHMARK(BM_CsvReaderScan)->Unit(benchmark::kMillisecond);

void BM_CsvReaderCells(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        CSV::CsvReader reader(text);
        rows = 0;
        while (reader.ReadNextRecord()) {
            for (int i = 0; i < reader.FieldCount(); ++i) {
                std::string cell = reader[i];
                benchmark::DoNotOptimize(cell);
            }
            ++rows;
        }
    }
    report(state, rows);
}
BENCHMARK(BM_CsvReaderCells)->Unit(benchmark::kMillisecond);

#ifdef VESK_BENCH_HAS_FCCP
void BM_CsvPeerFccp(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        io::CSVReader<6, io::trim_chars<' '>, io::double_quote_escape<',', '"'>> reader(
            "table.csv", text.data(), text.data() + text.size());
        reader.set_header("id", "name", "desc", "weight", "label", "note");
        std::string c[6];
        rows = 0;
        while (reader.read_row(c[0], c[1], c[2], c[3], c[4], c[5])) {
            benchmark::DoNotOptimize(c);
            ++rows;
        }
    }
    report(state, rows);
}
BENCHMARK(BM_CsvPeerFccp)->Unit(benchmark::kMillisecond);
#endif

// The floor: lines by std::getline, cells by a quote-state splitter (no
// quoted line breaks, which the table does not have).
void BM_CsvFloorGetline(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        std::vector<std::vector<std::string>> parsed;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            std::vector<std::string> cells(1);
            bool quoted = false;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char ch = line[i];
                if (quoted) {
                    if (ch != '"') cells.back() += ch;
                    else if (i + 1 < line.size() && line[i + 1] == '"') cells.back() += line[++i];
                    else quoted = false;
                } else if (ch == '"') {
                    quoted = true;
                } else if (ch == ',') {
                    cells.emplace_back();
                } else {
                    cells.back() += ch;
                }
            }
            parsed.push_back(std::move(cells));
        }
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed);
    }
    report(state, rows);
}
BENCHMARK(BM_CsvFloorGetline)->Unit(benchmark::kMillisecond);

} // namespace
