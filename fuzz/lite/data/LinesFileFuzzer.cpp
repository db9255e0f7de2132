// Lines files: any file loads as its lines (ToString gives the decoded text
// back), edits by line number and by pattern keep the line list as their
// rules say, and what Write stores loads again as the same lines.
//
// Input: edit bytes 0x1E text to insert 0x1E the file.

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/LinesFile.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/TextEncoding.h"

using namespace Tech::Vesk;
using Data::LinesFile;
using Fuzz::Check;
using Fuzz::Quoted;

namespace {

// The input picks these by index. "\\r$" can match because lines are split at LF alone and keep
// their CR.
constexpr std::string_view kPatterns[] = {"^\\s*\\w+", "=", "^$", "\\d+", "[{}]", "x", "^\\s+", "\\p{L}", ".", "\\r$"};

// Gives one more piece than there are LFs, so the result is never empty: "a\r\n" becomes "a\r" and
// an empty line.
std::vector<std::string> splitAtLf(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t start = 0;;) {
        const std::size_t lf = text.find('\n', start);
        out.emplace_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) return out;
        start = lf + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    Fuzz::FuzzInput edits(input.Part());
    const std::string_view insert = input.Part();
    const std::string_view content = input.Rest();

    const std::string file = Fuzz::FreshScratchDir() + "/lines.txt";
    // The temporary stream closes at the end of this statement, so the whole content is on disk
    // before LinesFile opens it. Binary mode keeps line ends as they are.
    std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    LinesFile lines(file);

    std::string_view unmarked = content;
    if (unmarked.starts_with("\xEF\xBB\xBF")) unmarked.remove_prefix(3);
    const std::string decoded = Utils::TextEncoding::ValidUtf8(unmarked);
    // Also reached by a file holding only the mark. Such a file has no lines, whereas splitAtLf
    // would give one empty line, so it is handled before the comparison.
    if (decoded.empty()) {
        Check(lines.Count() == 0, "an empty file has lines");
        return 0;
    }
    Check(lines.ToString() == decoded, "ToString is not the file's text " + Quoted(decoded));
    Check(lines.Lines() == splitAtLf(decoded), "the lines are not the text split at LF");

    // Each edit is made to both lists, or copied from lines where the model has no rule of its
    // own, and the two are compared after every step.
    std::vector<std::string> model = lines.Lines();
    // Replacing a text by one that holds it again grows the lines with every
    // edit; past 64 KiB the edits measure nothing but memory.
    for (int step = 0; !edits.Empty() && step < 16 && lines.ToString().size() < (1u << 16); ++step) {
        const int op = edits.Int(0, 6);
        const int count = lines.Count();
        // a and b reach one step beyond the valid positions at both ends, so refusals are
        // exercised too.
        const int a = edits.Int(-1, count + 1);
        const int b = edits.Int(-1, count + 1);
        const std::string_view pattern = kPatterns[edits.Int(0, std::size(kPatterns) - 1)];
        switch (op) {
        case 0:
            // Here b is a number of lines, not an index: with 5 lines and a = 3, at most 2 can be
            // deleted.
            if (a >= 0 && b >= 0 && b <= count - a) {
                lines.DeleteLine(a, b);
                model.erase(model.begin() + a, model.begin() + a + b);
            }
            break;
        case 1: {
            const bool keep = edits.Bool();
            // Called even when a is out of range; the model then stays as it is, so the insertion
            // must have no effect.
            lines.InsertLine(a, insert, keep);
            if (a >= 0 && a <= count) {
                std::string rn(insert);
                // Stepping past the new LF keeps a pair formed by the replacement from being
                // folded again: "\r\r\n" becomes "\r\n", not "\n".
                for (std::size_t at = 0; (at = rn.find("\r\n", at)) != std::string::npos; ++at) rn.replace(at, 2, "\n");
                // The indent comes from the line above the insertion, or from the first line when
                // inserting at 0, and goes before every inserted line, empty ones included.
                const std::string indent =
                    keep && count > 0 ? std::string(Data::LeadingWhiteSpace(model[static_cast<std::size_t>(a > 0 ? a - 1 : 0)])) : "";
                std::vector<std::string> newLines = splitAtLf(rn);
                for (std::string& l : newLines) l = indent + l;
                model.insert(model.begin() + a, newLines.begin(), newLines.end());
            }
            break;
        }
        case 2: {
            const int target = edits.Int(-1, count);
            const bool ok = lines.CopyLines(a, b, target);
            // Both a and b are included in the range, and target must be an existing line, so
            // copying to the very end is refused.
            Check(ok == (a >= 0 && a < count && b >= 0 && b < count && a <= b && target >= 0 && target < count),
                  fmt::format("CopyLines({}, {}, {}) of {} lines", a, b, target, count));
            if (ok) {
                // Copied out first because target may lie inside the range and a vector cannot
                // insert from itself. Lines p, q, r with a = 0, b = 1, target = 1 become p, p, q,
                // q, r.
                const std::vector<std::string> copies(model.begin() + a, model.begin() + b + 1);
                model.insert(model.begin() + target, copies.begin(), copies.end());
            }
            break;
        }
        case 3: {
            // Bounds the growth if every byte were replaced by the insert: above 4 MiB the edit is
            // skipped, though the comparison after the switch still runs.
            if (lines.ToString().size() * (insert.size() + 1) > (1u << 22)) break;
            const int changed = lines.Replace(pattern, insert);
            Check(changed >= 0 && changed <= count, "Replace counted more lines than there are");
            // The replaced text is adopted unchecked; only the number of changed lines is tested.
            model = lines.Lines();
            break;
        }
        case 4: {
            const int found = lines.MatchLine(pattern, a, b);
            Check(found == -1 || (found >= std::max(a, 0) && found < count), "MatchLine outside its range");
            const int last = lines.MatchLastLine(pattern, a, b);
            Check(last >= -1 && last < count, "MatchLastLine outside the lines");
            break;
        }
        case 5: {
            const std::string_view end = kPatterns[edits.Int(0, std::size(kPatterns) - 1)];
            // The model follows only a replacement that reports success, so after a refusal the
            // next check compares with the old lines.
            if (lines.Replace(pattern, end, insert, edits.Bool())) model = lines.Lines();
            Check(lines.Lines() == model, "a refused range replacement changed the lines");
            break;
        }
        default:
            if (count > 0) {
                // a can be -1 or count + 1, which Get and GetIndent are not asked about here.
                const int at = std::clamp(a, 0, count - 1);
                Check(lines.GetIndent(at) == Data::LeadingWhiteSpace(lines.Get(at)), "GetIndent");
            }
            break;
        }
        Check(lines.Lines() == model, fmt::format("the lines after edit {} differ from their rules", op));
    }

    Check(lines.Write(), "Write failed");
    const LinesFile reread(file);
    const std::string written = lines.ToString();
    // Two texts do not load as they were split: an empty one gives no lines, and a leading mark is
    // dropped. Inserted bytes may be invalid UTF-8, hence the decoding before the split.
    if (!written.empty() && !written.starts_with("\xEF\xBB\xBF"))
        Check(reread.Lines() == splitAtLf(Utils::TextEncoding::ValidUtf8(written)),
              "the written file loads as other lines: " + Quoted(written));
    return 0;
}
