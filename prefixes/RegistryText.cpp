// Names and strings in the file are escaped as C strings: "\\", "\"", "\n" and its kin,
// octal "\NNN", and "\x" with up to four hex digits for each UTF-16 unit outside ASCII.
#include "RegistryText.h"

#include <cctype>

#include "HostFile.h"

namespace prefixes {
namespace {

constexpr size_t kMaxRegistryBytes = 256u << 20;  // system.reg of a big prefix: a few MB

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (code >> 18));
        *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Unescapes line[*pos...] up to the unescaped `end` character, which it steps over. False
// when the line ends first.
bool Unescape(const std::string& line, size_t* pos, char end, std::string* out) {
    out->clear();
    uint32_t highSurrogate = 0;
    auto unit = [&](uint32_t u) {
        if (u >= 0xD800 && u < 0xDC00) {
            highSurrogate = u;
            return;
        }
        if (u >= 0xDC00 && u < 0xE000 && highSurrogate) {
            AppendUtf8(0x10000 + ((highSurrogate - 0xD800) << 10) + (u - 0xDC00), out);
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(0xFFFD, out);  // a lone surrogate
        } else {
            AppendUtf8(u, out);
        }
        highSurrogate = 0;
    };
    size_t i = *pos;
    while (i < line.size()) {
        const char c = line[i];
        if (c == end) {
            *pos = i + 1;
            return true;
        }
        if (c != '\\' || i + 1 == line.size()) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                *out += c;  // raw bytes, as an editor may have saved them: kept as they are
                highSurrogate = 0;
            } else {
                unit(static_cast<unsigned char>(c));
            }
            ++i;
            continue;
        }
        const char e = line[i + 1];
        i += 2;
        switch (e) {
            case 'a':
                unit(7);
                break;
            case 'b':
                unit(8);
                break;
            case 'e':
                unit(27);
                break;
            case 'f':
                unit(12);
                break;
            case 'n':
                unit(10);
                break;
            case 'r':
                unit(13);
                break;
            case 't':
                unit(9);
                break;
            case 'v':
                unit(11);
                break;
            case 'x': {
                uint32_t value = 0;
                int digits = 0;
                while (digits < 4 && i < line.size() && HexDigit(line[i]) >= 0) {
                    value = value * 16 + static_cast<uint32_t>(HexDigit(line[i++]));
                    ++digits;
                }
                unit(digits ? value : 'x');
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint32_t value = static_cast<uint32_t>(e - '0');
                    for (int k = 0; k < 2 && i < line.size() && line[i] >= '0' && line[i] <= '7';
                         ++k)
                        value = value * 8 + static_cast<uint32_t>(line[i++] - '0');
                    unit(value);
                } else {
                    unit(static_cast<unsigned char>(e));
                }
        }
    }
    return false;
}

// Whether a key line ("[Software\\\\Wine] 1799009636") may name a wanted key: its escaped
// text starts like one of them, compared without regard to case. Most lines of a big
// system.reg are ruled out here, before their name is unescaped.
bool MayBeWanted(const char* line, size_t length, const std::vector<std::string>& escapedWanted) {
    for (const std::string& w : escapedWanted) {
        if (length < w.size() + 1) continue;
        size_t i = 0;
        while (i < w.size() && tolower(static_cast<unsigned char>(line[i + 1])) == w[i]) ++i;
        if (i == w.size()) return true;
    }
    return false;
}

bool KeyWanted(const std::string& lowerKey, const std::vector<std::string>& wanted) {
    for (const std::string& w : wanted) {
        if (lowerKey.size() < w.size() || lowerKey.compare(0, w.size(), w) != 0) continue;
        if (lowerKey.size() == w.size() || lowerKey[w.size()] == '\\') return true;
    }
    return false;
}

}  // namespace

RegistryText RegistryText::Parse(const std::string& text, const std::vector<std::string>& keys) {
    RegistryText result;
    std::vector<std::string> wanted, escapedWanted;
    for (const std::string& key : keys) {
        wanted.push_back(Lower(key));
        std::string escaped;
        for (char c : wanted.back()) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        escapedWanted.push_back(escaped);
    }

    static const char kSignature[] = "WINE REGISTRY Version 2";
    if (text.compare(0, sizeof kSignature - 1, kSignature) != 0) return result;

    Key* current = nullptr;  // the kept key the lines belong to, if any
    bool continued = false;  // the line before ended in "\": this one belongs to it
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Outside a kept key only key lines and the header count: skip the rest unread
        // (a value's continuation lines start with spaces).
        if (!current && text[start] != ';' &&
            (text[start] != '[' || !MayBeWanted(&text[start], end - start, escapedWanted))) {
            start = end + 1;
            continued = false;
            continue;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool wasContinued = continued;
        continued = !line.empty() && line.back() == '\\';
        if (wasContinued || line.empty()) continue;

        if (line[0] == '[') {
            size_t pos = 1;
            std::string name;
            current = nullptr;
            if (!Unescape(line, &pos, ']', &name)) continue;
            const std::string lower = Lower(name);
            if (!KeyWanted(lower, wanted)) continue;
            current = &result.keys_[lower];
            current->name = name;
            continued = false;
            continue;
        }
        if (line.compare(0, 24, ";; All keys relative to ") == 0) {
            std::string relative = line.substr(24);
            size_t pos = 0;
            // The header escapes its backslashes as the names do.
            relative.push_back('\n');
            if (Unescape(relative, &pos, '\n', &result.relativeTo_)) continue;
            result.relativeTo_.clear();
            continue;
        }
        if (!current) continue;

        std::string valueName;
        size_t pos;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            pos = 1;
            if (!Unescape(line, &pos, '"', &valueName)) continue;
        } else {
            continue;  // "#time=", comments
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        if (line.compare(pos, 7, "str(2):") == 0) pos += 7;    // REG_EXPAND_SZ
        if (pos >= line.size() || line[pos] != '"') continue;  // another type
        ++pos;
        std::string value;
        if (!Unescape(line, &pos, '"', &value)) continue;
        continued = false;  // a string's last character may be an escaped backslash
        current->values[Lower(valueName)] = value;
    }
    return result;
}

RegistryText RegistryText::Read(const std::string& path, const std::vector<std::string>& keys) {
    std::string text;
    if (!ReadHostFile(path, kMaxRegistryBytes, &text)) return RegistryText();
    return Parse(text, keys);
}

std::optional<std::string> RegistryText::String(const std::string& key,
                                                const std::string& name) const {
    const auto k = keys_.find(Lower(key));
    if (k == keys_.end()) return std::nullopt;
    const auto v = k->second.values.find(Lower(name));
    if (v == k->second.values.end()) return std::nullopt;
    return v->second;
}

std::vector<std::string> RegistryText::SubkeysOf(const std::string& key) const {
    std::vector<std::string> names;
    const std::string prefix = Lower(key) + "\\";
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        const std::string rest = it->second.name.substr(prefix.size());
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

}  // namespace prefixes
