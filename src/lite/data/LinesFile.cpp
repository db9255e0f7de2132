/*
 * Keeps a text as a vector of lines, edits that vector and joins it again for writing. The
 * constructor splits the loaded text once; later edits touch only lines_, so the disk is unchanged
 * until Write is called. The insertions and the range replacement that take patterns first turn
 * them into line numbers through MatchLine, then change the vector at those numbers. An insertion
 * or removal shifts the lines below it, so line numbers found earlier have to be looked up again
 * afterwards.
 */
#include "lite/data/LinesFile.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "lite/data/Regex.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Logger::Log;

namespace {

// The result has one entry more than the text has LFs: "a\nb\n" gives "a", "b" and "", and an
// empty text gives one empty line. That last empty entry lets ToString restore a final LF.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// `from` must not be empty, because find would then succeed at the same place forever. The scan
// goes on behind the match in the source text, so a `from` contained in `to` is not replaced
// again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// Where the platform's line separator is not LF, texts are kept with LF.
std::string toLf(std::string text) {
#ifdef _WIN32
    return replaceAll(text, "\r\n", "\n");
#else
    return text;
#endif
}

} // namespace

// The name is stored before the read, so Filename() returns it even when reading fails and lines_
// stays empty.
LinesFile::LinesFile(const std::string& filename) : filename_(filename) {
    std::optional<std::string> text = Utils::IOUtils::ReadTextFile(filename, false);
    if (!text || text->empty()) {
        Log::Error("Bad lines file : " + filename);
        return;
    }
    // Converting before the split keeps the CR of a CR LF pair from staying at the end of each
    // line on Windows.
    lines_ = splitLines(toLf(std::move(*text)));
    Log::Debug(fmt::format("Read {} lines from {}", lines_.size(), filename));
}

const std::string& LinesFile::Get(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range(fmt::format("Line {} is outside the lines 0-{}", index, Count() - 1));
    return lines_[static_cast<std::size_t>(index)];
}

std::string LinesFile::GetIndent(int index) const { return std::string(LeadingWhiteSpace(Get(index))); }

int LinesFile::MatchLine(std::string_view reg, int startLine, int endLine) const {
    // Compiled before the lines are looked at, so a bad pattern throws even when there is nothing
    // to search.
    const Regex regex(reg);
    if (endLine < 0) endLine = Count() - 1;
    const int last = std::min(endLine, Count() - 1);
    for (int i = std::max(startLine, 0); i <= last; ++i) {
        if (regex.IsMatch(lines_[static_cast<std::size_t>(i)])) {
            Log::Debug(fmt::format("Match /{}/ at {}:{}", reg, name(), i));
            return i;
        }
    }
    Log::Debug(fmt::format("Cannot match /{}/ at {}", reg, name()));
    return -1;
}

int LinesFile::MatchLastLine(std::string_view reg, int startLine, int /*endLine*/) const {
    const Regex regex(reg);
    if (lines_.empty()) {
        Log::Debug(fmt::format("Cannot match /{}/", reg));
        return -1;
    }
    if (startLine < 0 || startLine >= Count()) startLine = Count() - 1;
    for (int i = startLine; i >= 0; --i) {
        if (regex.IsMatch(lines_[static_cast<std::size_t>(i)])) {
            Log::Debug(fmt::format("Match /{}/ at {}:{}", reg, name(), i));
            return i;
        }
    }
    Log::Debug(fmt::format("Cannot match /{}/", reg));
    return -1;
}

void LinesFile::DeleteLine(int linenum, int count) {
    if (linenum < 0 || count < 0 || count > Count() - linenum)
        throw std::out_of_range(
            fmt::format("Lines {}-{} are outside the lines 0-{}", linenum, linenum + count - 1, Count() - 1));
    if (Log::DebugEnabled()) {
        std::string msg = fmt::format("Remove lines at {}:{}-{}", name(), linenum, linenum + count - 1);
        for (int i = linenum; i < linenum + count; ++i)
            msg.append("\n[-] ").append(lines_[static_cast<std::size_t>(i)]);
        Log::Debug(msg);
    }
    lines_.erase(lines_.begin() + linenum, lines_.begin() + linenum + count);
}

void LinesFile::InsertLine(int linenum, std::span<const std::string> lines, bool keepIndent) {
    if (linenum < 0 || linenum > Count()) {
        Log::Error(fmt::format("Bad line number {} at {}:0-{}", linenum, name(), Count() - 1));
        return;
    }
    std::string indent;
    if (keepIndent && !lines_.empty()) indent = GetIndent(linenum > 0 ? linenum - 1 : 0);
    std::vector<std::string> added;
    added.reserve(lines.size());
    // Blank lines get the indent too, unlike in the range Replace. The copies are complete before
    // lines_ changes, so `lines` may refer to elements of lines_.
    for (const std::string& line : lines) added.push_back(indent + line);
    if (Log::DebugEnabled()) {
        std::string msg = fmt::format("Insert lines at {}:{}", name(), linenum + 1);
        for (const std::string& line : added) msg.append("\n[+] ").append(line);
        Log::Debug(msg);
    }
    lines_.insert(lines_.begin() + linenum, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
}

void LinesFile::InsertLine(int linenum, std::string_view lines, bool keepIndent) {
    // CR LF is converted on every platform here, not just on Windows. An empty text still inserts
    // one empty line.
    const std::vector<std::string> split = splitLines(replaceAll(lines, "\r\n", "\n"));
    InsertLine(linenum, std::span<const std::string>(split), keepIndent);
}

void LinesFile::InsertBefore(std::string_view reg, std::string_view str, bool keepIndent) {
    const int line = MatchLine(reg, 0, -1);
    if (line >= 0) InsertLine(line, str, keepIndent);
}

void LinesFile::InsertAfter(std::string_view reg, std::string_view str, bool keepIndent) {
    const int line = MatchLine(reg, 0, -1);
    // Here the line before the insertion point is the match itself, so its indent is the one taken
    // over.
    if (line >= 0) InsertLine(line + 1, str, keepIndent);
}

bool LinesFile::CopyLines(int start, int end, int target) {
    if (start < 0 || start >= Count()) {
        Log::Error(fmt::format("Bad start line : {}", start));
        return false;
    }
    if (end < 0 || end >= Count()) {
        Log::Error(fmt::format("Bad end line : {}", end));
        return false;
    }
    if (end < start) {
        Log::Error(fmt::format("Bad lines scope : {} > {}", start, end));
        return false;
    }
    if (target < 0 || target >= Count()) {
        Log::Error(fmt::format("Bad target : {}", target));
        return false;
    }
    // Copied out first because vector::insert must not be given a range of the vector it changes.
    // With lines a, b, c, copying 1 to 2 to target 0 gives b, c, a, b, c.
    const std::vector<std::string> copies(lines_.begin() + start, lines_.begin() + end + 1);
    lines_.insert(lines_.begin() + target, copies.begin(), copies.end());
    return true;
}

int LinesFile::Replace(std::string_view reg, std::string_view str) {
    const Regex regex(reg);
    int changed = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<RegexMatch> match = regex.Search(lines_[i]);
        // Replacing every occurrence of an empty text has no meaning.
        if (!match || match->Length == 0) continue;
        // Only the text of the first match is replaced, wherever it recurs in the line. For the
        // pattern "x[0-9]" and the replacement "y", "x1 x2 x1" becomes "y x2 y".
        const std::string matched = lines_[i].substr(match->Pos, match->Length);
        std::string updated = replaceAll(lines_[i], matched, str);
        Log::Debug(fmt::format("Line {} : \n[-] {}\n[+] {}", i + 1, lines_[i], updated));
        lines_[i] = std::move(updated);
        // A matching line is counted even when `str` equals the matched text and the line stays
        // the same.
        ++changed;
    }
    return changed;
}

bool LinesFile::Replace(std::string_view startWord, std::string_view endWord, std::span<const std::string> lines,
                        bool keepIndent) {
    const int start = MatchLine(startWord, 0, -1);
    int end = MatchLine(endWord, 0, -1);
    // One line matching both markers opens the range; its end lies below.
    if (start >= 0 && end == start) end = MatchLine(endWord, start + 1, -1);
    if (start < 0 || end < 0 || end < start) {
        Log::Error(fmt::format("Cannot find replace range /{}/ - /{}/ in {}", startWord, endWord, name()));
        return false;
    }
    const std::string indent = keepIndent ? GetIndent(start) : std::string();
    // Removes just the lines between the markers, which may be none. `lines` must not refer to
    // elements of lines_, since they are read only after this erase.
    lines_.erase(lines_.begin() + start + 1, lines_.begin() + end);
    std::vector<std::string> added;
    added.reserve(lines.size());
    for (const std::string& line : lines) added.push_back(TrimWhiteSpace(line).empty() ? line : indent + line);
    lines_.insert(lines_.begin() + start + 1, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    return true;
}

bool LinesFile::Replace(std::string_view startWord, std::string_view endWord, std::string_view text,
                        bool keepIndent) {
    // A final LF in `text` yields an extra empty line before the end marker, and an empty text
    // leaves one empty line between the markers.
    const std::vector<std::string> split = splitLines(text);
    return Replace(startWord, endWord, std::span<const std::string>(split), keepIndent);
}

bool LinesFile::Write() const {
    if (!filename_) return false;
    return Utils::IOUtils::WriteTextFile(*filename_, ToString(), false);
}

std::string LinesFile::ToString() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The LF goes between entries, which makes this the reverse of splitLines: "a" and "" give
        // "a\n".
        if (i > 0) out.push_back('\n');
        out.append(lines_[i]);
    }
    return toLf(std::move(out));
}

} // namespace Tech::Vesk::Data
