/*
 * Splits a profile's bytes into lines once, at construction, then answers reads and builds edited
 * copies from that list. Each line keeps its byte offsets for copying and its decoded, folded
 * names for comparing. Reads and edits both find their section with FindSection and compare names
 * in the codec's folded form. An edit works on a list parallel to the parsed lines, so indexes
 * found in one apply to the other until a line is inserted or erased. Join then turns that list
 * back into bytes; the object itself keeps its old content.
 */
#include "profile_text.h"

namespace platform {
namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The size test keeps a lone quote from pairing with itself. The two ends must be the same
// character, and one pair goes: ""a"" becomes "a", while 'a" stays whole.
std::string Unquote(const std::string& text) {
    if (text.size() >= 2 && IsQuote(text[0]) && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

// The default as a missing key gives it back: without trailing spaces (its first character
// stays) and without one pair of enclosing quotes.
std::string MissingKeyDefault(const char* fallback) {
    std::string text = fallback ? fallback : "";
    size_t length = text.size();
    while (length > 1 && text[length - 1] == ' ') --length;
    // Only spaces are cut, and before the quotes are looked at, so blanks inside the quotes
    // survive: "a " followed by two spaces gives a with one space.
    text.resize(length);
    return Unquote(text);
}

// Needs a size of at least 1, since size - 1 would wrap at 0. A longer text is cut: "hello" into 4
// characters stores "hel" and returns 3.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    DWORD count = static_cast<DWORD>(text.size() < size - 1 ? text.size() : size - 1);
    text.copy(buffer, count);
    buffer[count] = '\0';
    return count;
}

// A list of names, each with its terminator, and one more terminator at the end; when it
// doesn't fit, as much as fits with two terminators, and size - 2 comes back.
DWORD CopyOutList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const std::string& name : names) list += name + '\0';
    // "ab" and "cd" make a list of 6 characters and need a size of 7. With a size of 5, three are
    // copied, two terminators follow and 3 comes back.
    if (list.size() + 1 <= size) {
        list.copy(buffer, list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    // One character can't hold both terminators, and size - 2 would wrap.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    list.copy(buffer, size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

// The codec is chosen from the member, because the parameter has been moved from by then. This
// relies on bytes_ being declared before codec_.
ProfileText::ProfileText(std::string bytes)
    : bytes_(std::move(bytes)), codec_(ProfileCodec::ForFile(bytes_)) {
    Split();
}

void ProfileText::Split() {
    const size_t unit = codec_.UnitSize();
    const size_t begin = codec_.MarkSize();
    // With two-byte units, a 2-byte mark and 9 bytes in all, one byte is left over and the lines
    // stop at 8. Join puts that byte back.
    tail_ = (bytes_.size() - begin) % unit;
    const size_t limit = bytes_.size() - tail_;
    size_t at = begin;
    while (at < limit) {
        Line line;
        line.rawBegin = at;
        // Whole units are compared, because in UTF-16 a byte of value 10 can be half of another
        // character. A line end that closes the text starts no further empty line.
        while (at < limit && codec_.Unit(bytes_, at) != '\r' && codec_.Unit(bytes_, at) != '\n')
            at += unit;
        line.rawSize = at - line.rawBegin;
        if (at < limit) {
            const bool cr = codec_.Unit(bytes_, at) == '\r';
            at += unit;
            if (cr && at < limit && codec_.Unit(bytes_, at) == '\n') {
                at += unit;
                line.end = "\r\n";
            } else {
                line.end = cr ? "\r" : "\n";
            }
        }
        ParseLine(codec_.Decode(bytes_.data() + line.rawBegin, line.rawSize), &line);
        lines_.push_back(std::move(line));
    }
}

void ProfileText::ParseLine(const std::string& text, Line* line) const {
    std::string trimmed = Trim(text);
    line->blank = trimmed.empty();
    if (!trimmed.empty() && trimmed[0] == '[') {
        // A header without its "]" still opens a section.
        line->kind = Kind::kSection;
        size_t close = codec_.Find(trimmed, ']');
        // The count is close - 1 because the name starts at index 1: in "[ab]x" the bracket is at
        // 3 and two characters are taken. Whatever follows the bracket is ignored.
        line->name = Trim(trimmed.substr(1, close == std::string::npos ? close : close - 1));
        line->folded = codec_.Fold(line->name);
        return;
    }
    // The first "=" divides the line, so "a=b=c" has the value "b=c". A line without one stays
    // kOther, and edits carry it along unread.
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return;
    line->kind = Kind::kKey;
    line->name = Trim(trimmed.substr(0, equals));
    line->folded = codec_.Fold(line->name);
    line->value = Unquote(Trim(trimmed.substr(equals + 1)));
}

// Expects a name already folded. The first section of that name wins, and a later one of the same
// name is never reached. When none matches, header stays 0, so callers must test found before
// using the range.
ProfileText::SectionRange ProfileText::FindSection(const std::string& folded) const {
    SectionRange range;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::kSection) continue;
        if (range.found) {
            range.end = i;
            return range;
        }
        if (lines_[i].folded == folded) {
            range.found = true;
            range.header = i;
        }
    }
    range.end = lines_.size();
    return range;
}

std::vector<std::string> ProfileText::KeyNames(const SectionRange& range) const {
    std::vector<std::string> names;
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (lines_[i].kind == Kind::kKey) names.push_back(codec_.ToNarrow(lines_[i].name));
    return names;
}

DWORD ProfileText::Read(const char* section, const char* key, const char* fallback, char* buffer,
                        DWORD size) const {
    if (!section) {
        std::vector<std::string> names;
        for (const Line& line : lines_)
            if (line.kind == Kind::kSection) names.push_back(codec_.ToNarrow(line.name));
        return CopyOutList(names, buffer, size);
    }
    SectionRange range = FindSection(codec_.Fold(codec_.FromNarrow(section)));
    if (!key) {
        // A section without keys, or none at all, gives the default without one pair of
        // enclosing quotes, its trailing spaces kept.
        std::vector<std::string> names;
        if (range.found) names = KeyNames(range);
        if (names.empty()) return CopyOut(Unquote(fallback ? fallback : ""), buffer, size);
        return CopyOutList(names, buffer, size);
    }
    if (range.found) {
        const std::string wanted = codec_.Fold(codec_.FromNarrow(key));
        for (size_t i = range.header + 1; i < range.end; ++i) {
            const Line& line = lines_[i];
            // The first matching key wins. A key with an empty value counts as present and gives
            // an empty text, not the default.
            if (line.kind == Kind::kKey && line.folded == wanted)
                return CopyOut(codec_.ToNarrow(line.value), buffer, size);
        }
    }
    return CopyOut(MissingKeyDefault(fallback), buffer, size);
}

std::string ProfileText::Edited(const std::string& section, const char* key,
                                const char* value) const {
    std::vector<EditLine> lines;
    lines.reserve(lines_.size() + 2);
    for (const Line& line : lines_) lines.push_back({&line, std::string(), line.end});
    // New lines take the first line's end, or CR LF when the file is empty or its only line has no
    // end.
    const std::string newline = !lines_.empty() && !lines_[0].end.empty() ? lines_[0].end : "\r\n";
    const std::string sectionName = codec_.FromNarrow(section);
    const SectionRange range = FindSection(codec_.Fold(sectionName));

    if (!key) {
        // The range stops before the next header, so comments and blank lines ahead of that header
        // go with the section.
        if (range.found) lines.erase(lines.begin() + range.header, lines.begin() + range.end);
    } else if (!range.found) {
        if (value) {
            // Without this the new header would be glued to an unterminated last line.
            if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;
            lines.push_back({nullptr, "[" + sectionName + "]", newline});
            lines.push_back(
                {nullptr, codec_.FromNarrow(key) + "=" + codec_.FromNarrow(value), newline});
        }
    } else {
        const std::string keyName = codec_.FromNarrow(key);
        const std::string wanted = codec_.Fold(keyName);
        size_t keyLine = 0;
        bool found = false;
        // A new key goes after the last line that isn't blank, so blank lines before the next
        // section stay below it. In a section with nothing else, that is right after the header.
        size_t lastFilled = range.header;
        for (size_t i = range.header + 1; i < range.end; ++i) {
            const Line& line = lines_[i];
            if (!line.blank) lastFilled = i;
            if (!found && line.kind == Kind::kKey && line.folded == wanted) {
                keyLine = i;
                found = true;
            }
        }
        if (found && !value) {
            lines.erase(lines.begin() + keyLine);
        } else if (found) {
            // The key keeps the file's spelling and line end, but blanks around "=" and quotes
            // around the old value go: "Key = 1" becomes "Key=2".
            lines[keyLine] = {nullptr, lines_[keyLine].name + "=" + codec_.FromNarrow(value),
                              lines_[keyLine].end};
        } else if (value) {
            if (lines[lastFilled].end.empty()) lines[lastFilled].end = newline;
            lines.insert(lines.begin() + lastFilled + 1,
                         {nullptr, keyName + "=" + codec_.FromNarrow(value), newline});
        }
    }
    return Join(lines);
}

std::string ProfileText::Join(const std::vector<EditLine>& lines) const {
    // Only a line with no bytes at all counts here; even one space would keep the CR and LF apart.
    auto empty = [](const EditLine& line) {
        return line.original ? line.original->rawSize == 0 : line.text.empty();
    };
    std::string out = bytes_.substr(0, codec_.MarkSize());
    for (size_t i = 0; i < lines.size(); ++i) {
        const EditLine& line = lines[i];
        if (line.original)
            out.append(bytes_, line.original->rawBegin, line.original->rawSize);
        else
            out += codec_.Encode(line.text);
        // A lone CR that comes to stand before an empty LF line would make one CR LF of
        // the two line ends and swallow that line; it becomes a CR LF itself.
        const bool swallows = line.end == "\r" && i + 1 < lines.size() && empty(lines[i + 1]) &&
                              lines[i + 1].end == "\n";
        out += codec_.Encode(swallows ? "\r\n" : line.end);
    }
    // The leftover bytes return to the end, so an edit that changes nothing gives back identical
    // bytes.
    out.append(bytes_, bytes_.size() - tail_, tail_);
    return out;
}

}  // namespace platform
