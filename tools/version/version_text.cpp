/*
 * Turns the text description into a VersionDescription, one line at a time. Each line is trimmed
 * and split into a keyword and the rest, and the keyword picks the field that the number and
 * version parsers fill. String lines go to the string table opened last, so their order in the
 * text matters. The first bad line ends the reading, and the required parts are checked only after
 * the last line. The UTF-8 conversion stands apart: the parser stores strings as raw bytes without
 * checking them.
 */
#include "version_text.h"

#include <sstream>

namespace {

// Base 0 lets the prefix choose the radix: "0x10" is 16 and "010" is 8. "09" is refused, because
// stoull stops after the 0 and used is 1, not 2. stoull throws when there are no digits or the
// value overflows, hence the catch.
bool ParseNumber(const std::string& s, uint32_t& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        const unsigned long long v = std::stoull(s, &used, 0);
        if (used != s.size() || v > 0xFFFFFFFFull) return false;
        out = static_cast<uint32_t>(v);
    } catch (...) {
        return false;
    }
    return true;
}

bool ParseVersion(const std::string& s, uint32_t out[2]) {
    uint32_t parts[4];
    std::istringstream in(s);
    std::string part;
    int n = 0;
    while (std::getline(in, part, '.')) {
        // Testing n first keeps a fifth part from being written past the array.
        if (n == 4 || !ParseNumber(part, parts[n]) || parts[n] > 0xFFFF) return false;
        ++n;
    }
    if (n != 4) return false;
    out[0] = (parts[0] << 16) | parts[1];
    out[1] = (parts[2] << 16) | parts[3];
    return true;
}

std::string Trim(const std::string& s) {
    // "\r" is included because getline leaves it at the end of CRLF lines.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Splits off the first word of s; rest gets what follows it, trimmed.
std::string FirstWord(const std::string& s, std::string& rest) {
    // rest is written before s is read again, so the two must be different strings.
    const size_t end = s.find_first_of(" \t");
    rest = end == std::string::npos ? "" : Trim(s.substr(end));
    return s.substr(0, end);
}

}  // namespace

bool Utf8ToUtf16(const std::string& in, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const unsigned char c = in[i];
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4;
        } else {
            return false;
        }
        if (i + len > in.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = in[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by sequence length, this refuses overlong forms: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return true;
}

// Results are added to out as lines are read, so after a failure it holds whatever came before.
bool ParseVersionText(const std::string& text, VersionDescription& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool haveFile = false, haveProduct = false;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::string rest;
        const std::string word = FirstWord(line, rest);
        bool ok = true;
        if (word == "FileVersion") {
            ok = haveFile = ParseVersion(rest, out.fileVersion);
        } else if (word == "ProductVersion") {
            ok = haveProduct = ParseVersion(rest, out.productVersion);
        } else if (word == "FileFlagsMask") {
            ok = ParseNumber(rest, out.fileFlagsMask);
        } else if (word == "FileFlags") {
            ok = ParseNumber(rest, out.fileFlags);
        } else if (word == "FileOS") {
            ok = ParseNumber(rest, out.fileOS);
        } else if (word == "FileType") {
            ok = ParseNumber(rest, out.fileType);
        } else if (word == "FileSubtype") {
            ok = ParseNumber(rest, out.fileSubtype);
        } else if (word == "StringTable") {
            ok = rest.size() == 8 && rest.find_first_not_of("0123456789abcdefABCDEF") == rest.npos;
            out.tables.push_back({rest, {}});
        } else if (word == "String") {
            std::string value;
            const std::string key = FirstWord(rest, value);
            // A value may be empty, but a key and an earlier StringTable line are required.
            ok = !out.tables.empty() && !key.empty();
            if (ok) out.tables.back().strings.emplace_back(key, value);
        } else if (word == "Translation") {
            std::string codePage;
            uint32_t language = 0, page = 0;
            const std::string lang = FirstWord(rest, codePage);
            ok = ParseNumber(lang, language) && ParseNumber(codePage, page) && language <= 0xFFFF &&
                 page <= 0xFFFF;
            // 0x0804 with page 1200 becomes 0x04B00804.
            out.translations.push_back(language | (page << 16));
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    if (!haveFile || !haveProduct || out.tables.empty() || out.translations.empty()) {
        error = "a file version, product version, string table and translation are needed";
        return false;
    }
    return true;
}
