#pragma once
// LinesFile: patches a text file line by line. Loads the file as lines
// (split at LF; a CR before an LF stays at the end of its line), finds lines
// by regular expression (Regex, searched anywhere in the line unless
// anchored), inserts, deletes, copies and replaces lines or the range between
// two marker lines, optionally taking over the indentation of a neighbouring
// line, and writes the file back. Line numbers are 0-based. Changes are
// logged at debug level as small diffs ("[+]" added, "[-]" removed).
//
//   LinesFile file(path);
//   file.InsertAfter("^\\s*dependencies \\{", "    implementation 'x'", false);
//   file.Write();
//
// Line and range errors are logged and change nothing; a pattern that does
// not compile throws std::invalid_argument.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Data {

/// A text file held as a list of lines.
class LinesFile {
public:
    /// No lines, no file name.
    LinesFile() = default;
    /// Reads `filename` (IOUtils::ReadTextFile, no byte order mark detection);
    /// a missing or empty file logs "Bad lines file : " + filename and leaves no lines.
    explicit LinesFile(const std::string& filename);

    /// The lines, without their LF.
    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string>& Lines() { return lines_; }
    /// The file read and written; none for a file made in memory.
    const std::optional<std::string>& Filename() const { return filename_; }

    /// Number of lines.
    int Count() const { return static_cast<int>(lines_.size()); }
    /// Line `index`; throws std::out_of_range outside the lines.
    const std::string& Get(int index) const;
    /// The leading white space of line `index` ("" when none); throws std::out_of_range outside the lines.
    std::string GetIndent(int index) const;

    /// The first line from `startLine` up to `endLine` (negative: the last
    /// line) that matches `reg`; -1 when none.
    int MatchLine(std::string_view reg, int startLine, int endLine) const;
    /// The first line matching `reg` searching from `startLine` (the last line
    /// when negative or past the end) down to line 0; -1 when none. `endLine`
    /// does not limit the search.
    int MatchLastLine(std::string_view reg, int startLine, int endLine) const;

    /// Removes `count` lines from `linenum`; the range must lie inside the
    /// lines (std::out_of_range otherwise).
    void DeleteLine(int linenum, int count);
    /// Inserts `lines` so that the first becomes line `linenum` (0 .. Count());
    /// with `keepIndent` each gets the indent of the line before (of line 0 at 0).
    void InsertLine(int linenum, std::span<const std::string> lines, bool keepIndent);
    /// The same with `lines` split at LF (CR LF counts as LF).
    void InsertLine(int linenum, std::string_view lines, bool keepIndent);
    /// Inserts the text before the first line matching `reg`; nothing when none matches.
    void InsertBefore(std::string_view reg, std::string_view str, bool keepIndent);
    /// Inserts the text after the first line matching `reg`; nothing when none matches.
    void InsertAfter(std::string_view reg, std::string_view str, bool keepIndent);
    /// Inserts copies of lines `start` .. `end` so that the first copy becomes
    /// line `target`; false (with an error line) for a bad range or target.
    bool CopyLines(int start, int end, int target);

    /// In every line with a match of `reg`, replaces each occurrence of the
    /// matched text with `str` (literally); returns the number of changed
    /// lines. A line whose first match is empty is left as it is.
    int Replace(std::string_view reg, std::string_view str);
    /// Replaces the lines between the first line matching `startWord` and the
    /// first line matching `endWord` (both kept); false with an error line when
    /// there is no such range. When the first `endWord` line is the start line
    /// itself, the end marker is looked for below it.
    bool Replace(std::string_view startWord, std::string_view endWord, std::span<const std::string> lines,
                 bool keepIndent);
    /// The same with `text` split at LF (a CR stays).
    bool Replace(std::string_view startWord, std::string_view endWord, std::string_view text, bool keepIndent);

    /// Writes ToString() to the file (IOUtils::WriteTextFile, no byte order
    /// mark); false when it could not be written or there is no file name.
    bool Write() const;
    /// The lines joined with LF, nothing added at the end.
    std::string ToString() const;

private:
    std::string name() const { return filename_.value_or(std::string()); }

    std::vector<std::string> lines_;
    std::optional<std::string> filename_;
};

} // namespace Tech::Vesk::Data
