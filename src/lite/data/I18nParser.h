#pragma once
// I18nParser: reads the localisation file format. Lines are split at LF and
// trimmed of surrounding white space (so CR LF files work):
//   #key=text      one entry; key and text as they stand around the first "="
//   #key           opens a multi-line entry (key trimmed); the following lines
//                  are its text, joined with LF, blank lines before the first
//                  text line dropped
//   ###            closes a multi-line entry (ignored outside one)
// A multi-line entry also ends at the next line starting with "#" and at
// the end of the text. Other lines outside an entry are comments.

#include <string>
#include <string_view>

#include "lite/data/I18nTexts.h"

namespace Tech::Vesk::I18n {

/// Parser of one localisation text into key -> text entries.
class I18nParser {
public:
    /// Empty Values.
    I18nParser() = default;

    /// The entries read so far, in the order their keys were first added.
    const I18nTexts& Values() const { return values_; }

    /// Reads the file format from `text` into Values.
    void Parse(std::string_view text);
    /// Adds the entry of the trimmed line `text` whose first "=" is at `pos`:
    /// key = characters 1 .. pos - 1, text = everything after `pos`.
    void parseSingleLine(std::string_view text, std::size_t pos);
    /// Stores the entry; a key already present logs "Reperted i18n key : " +
    /// key and its text is replaced.
    void addText(std::string_view key, std::string text);

private:
    I18nTexts values_;
};

} // namespace Tech::Vesk::I18n
