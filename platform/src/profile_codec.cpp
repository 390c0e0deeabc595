/*
 * Converts profile text between the file's bytes, the working text in which lines are parsed, and
 * the callers' narrow text. For a narrow file all three are the same bytes. For a UTF-16 file,
 * Decode and Encode cross between code units and UTF-8, while FromNarrow and ToNarrow cross
 * between code page 936 and UTF-8. The byte-order mark gets no special treatment in Decode or
 * Encode and is left to the caller.
 */
#include "profile_codec.h"

#include "codepage.h"
#include "narrow_text.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t c, std::string* out) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at `at` and its length; a broken or overlong sequence, a surrogate or a
// stray byte is one replacement character per byte.
char32_t NextUtf8(const std::string& text, size_t at, size_t* length) {
    unsigned char first = static_cast<unsigned char>(text[at]);
    *length = 1;
    if (first < 0x80) return first;
    // 0xC0 and 0xC1 could only begin overlong forms, so they get 0 like stray continuation bytes.
    // A byte from 0xF5 up falls into the 3 branch, which is why the next line refuses it
    // separately.
    size_t count = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (first >= 0xF5 || count == 0 || at + count > text.size()) return kReplacement;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t c = first & (0x7F >> count);
    for (size_t k = 1; k < count; ++k) {
        unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by sequence length. E0 80 80 decodes to 0, below 0x800, and is refused as overlong;
    // the length then stays 1, so the caller resumes at the very next byte.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    *length = count;
    return c;
}

void AppendUnit(unsigned unit, bool bigEndian, std::string* out) {
    char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    *out += bigEndian ? high : low;
    *out += bigEndian ? low : high;
}

}  // namespace

ProfileCodec ProfileCodec::ForFile(const std::string& bytes) {
    // A file shorter than two bytes compares unequal to both marks and so counts as narrow.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return ProfileCodec(ProfileEncoding::kUtf16Le);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return ProfileCodec(ProfileEncoding::kUtf16Be);
    return ProfileCodec(ProfileEncoding::kNarrow);
}

unsigned ProfileCodec::Unit(const std::string& bytes, size_t at) const {
    unsigned first = static_cast<unsigned char>(bytes[at]);
    if (UnitSize() == 1) return first;
    unsigned second = static_cast<unsigned char>(bytes[at + 1]);
    return encoding_ == ProfileEncoding::kUtf16Be ? first << 8 | second : second << 8 | first;
}

std::string ProfileCodec::Decode(const char* bytes, size_t size) const {
    if (UnitSize() == 1) return std::string(bytes, size);
    // An odd byte at the end is no whole unit and is dropped, which keeps Unit within the text.
    std::string raw(bytes, size - size % 2), out;
    out.reserve(raw.size() / 2);
    for (size_t at = 0; at < raw.size(); at += 2) {
        char32_t c = Unit(raw, at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 2 < raw.size()) {
            char32_t low = Unit(raw, at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), &out);
                at += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes one replacement character, and the unit after it is read
        // afresh.
        AppendUtf8(c >= 0xD800 && c <= 0xDFFF ? kReplacement : c, &out);
    }
    return out;
}

std::string ProfileCodec::Encode(const std::string& working) const {
    if (UnitSize() == 1) return working;
    const bool bigEndian = encoding_ == ProfileEncoding::kUtf16Be;
    std::string out;
    out.reserve(working.size() * 2);
    for (size_t at = 0, length = 0; at < working.size(); at += length) {
        char32_t c = NextUtf8(working, at, &length);
        if (c >= 0x10000) {
            // The reverse of Decode: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and
            // lower ten bits 0x200 give D83D DE00.
            AppendUnit(0xD800 + ((c - 0x10000) >> 10), bigEndian, &out);
            AppendUnit(0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian, &out);
        } else {
            AppendUnit(c, bigEndian, &out);
        }
    }
    return out;
}

std::string ProfileCodec::FromNarrow(const std::string& narrow) const {
    if (encoding_ == ProfileEncoding::kNarrow) return narrow;
    std::string utf8;
    if (Cp936ToUtf8(narrow, &utf8)) return utf8;
    // One character at a time, so that a byte with no meaning costs only itself.
    utf8.clear();
    for (size_t at = 0; at < narrow.size();) {
        size_t length =
            IsLeadByte936(static_cast<unsigned char>(narrow[at])) && at + 1 < narrow.size() ? 2 : 1;
        std::string one;
        if (Cp936ToUtf8(narrow.substr(at, length), &one)) {
            utf8 += one;
            at += length;
        } else {
            utf8 += '?';
            // Only one byte is given up, even for a pair, so the second byte is tried again as a
            // character of its own.
            ++at;
        }
    }
    return utf8;
}

std::string ProfileCodec::ToNarrow(const std::string& working) const {
    return encoding_ == ProfileEncoding::kNarrow ? working : Utf8ToCp936Lossy(working);
}

std::string ProfileCodec::Fold(const std::string& name) const {
    if (encoding_ == ProfileEncoding::kNarrow) return FoldNarrow(name);
    std::string folded = name;
    // Multi-byte UTF-8 characters consist of bytes from 0x80 up, so no part of one can pass for a
    // letter here.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

size_t ProfileCodec::Find(const std::string& working, char c, size_t from) const {
    if (encoding_ != ProfileEncoding::kNarrow) return working.find(c, from);
    // `from` must be the start of a character; from the middle of a pair the scan could take
    // second bytes for lead bytes.
    for (size_t at = from; at < working.size(); ++at) {
        if (working[at] == c) return at;
        if (IsLeadByte936(static_cast<unsigned char>(working[at]))) ++at;
    }
    return std::string::npos;
}

}  // namespace platform
