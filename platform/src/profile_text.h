// A profile (INI) file held in memory, and what GetPrivateProfileStringA and
// WritePrivateProfileStringA do to it, with no file system involved.
//
// Lines end in CR LF, LF or a lone CR. Section and key names compare case-insensitively; a
// value is trimmed of blanks and of one pair of enclosing quotes. Any bytes make a file that
// reads without harm. An edit changes only the line of its key (or adds the section and the
// key, or removes them) and keeps every other byte, in the file's own encoding.
#pragma once

#include <string>
#include <vector>

#include "profile_codec.h"
#include "windows.h"

namespace platform {

class ProfileText {
public:
    explicit ProfileText(std::string bytes);

    ProfileEncoding encoding() const { return codec_.encoding(); }

    // GetPrivateProfileStringA on this text into `buffer` of `size` (at least 1) characters:
    // the value of `key`, the key names of `section` (null key) or the section names (null
    // section), else the default. Returns the count copied, as the call does.
    DWORD Read(const char* section, const char* key, const char* fallback, char* buffer,
               DWORD size) const;

    // The file's bytes after WritePrivateProfileStringA: `key` set to `value`, the key
    // removed (null value) or the section removed (null key). The same bytes when nothing
    // changes.
    std::string Edited(const std::string& section, const char* key, const char* value) const;

private:
    enum class Kind { kOther, kSection, kKey };
    struct Line {
        size_t rawBegin = 0, rawSize = 0;  // the line's bytes in the file, without its end
        std::string end;                   // "\r\n", "\n", "\r" or "" for a last line without
        Kind kind = Kind::kOther;
        bool blank = true;   // nothing but blanks
        std::string name;    // section or key name, trimmed, in working text
        std::string folded;  // the name as it compares
        std::string value;   // a key's value, trimmed and unquoted, in working text
    };
    // A line of an edit: an original one, one of them with a new line end, or new text.
    struct EditLine {
        const Line* original = nullptr;  // null for new text
        std::string text;                // new working text when `original` is null
        std::string end;
    };
    struct SectionRange {
        size_t header = 0, end = 0;  // lines [header, end)
        bool found = false;
    };

    void Split();
    void ParseLine(const std::string& text, Line* line) const;
    SectionRange FindSection(const std::string& folded) const;
    std::vector<std::string> KeyNames(const SectionRange& range) const;
    std::string Join(const std::vector<EditLine>& lines) const;

    std::string bytes_;
    ProfileCodec codec_;
    std::vector<Line> lines_;
    size_t tail_ = 0;  // bytes after the last whole code unit (half a UTF-16 unit)
};

}  // namespace platform
