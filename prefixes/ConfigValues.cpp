/*
 * Picks one scalar out of YAML text by scanning it line by line instead of parsing it. YamlValue
 * trims each line, tracks whether it is inside the wanted section and hands what follows the key
 * to Scalar, which unquotes it. AbsoluteConfigPath is a separate step for values that are paths.
 * Both report failure as an empty string, so a caller can't tell a missing key from an empty
 * value.
 */
#include "ConfigValues.h"

namespace prefixes {
namespace {

size_t Indent(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    // "\r" goes too, so a line ending in CRLF still matches and its value carries no stray byte.
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

// A scalar as it follows "key:": quoted ('...' with '' for a quote, "..." with backslash
// escapes) or plain up to a " #" comment.
std::string Scalar(const std::string& raw) {
    const std::string text = Trim(raw);
    if (text.empty()) return text;
    std::string out;
    if (text[0] == '\'') {
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] != '\'') {
                out += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                // A doubled quote is one quote and not the end: 'it''s' gives it's.
                out += '\'';
                ++i;
            } else {
                return out;
            }
        }
        return std::string();  // unterminated
    }
    if (text[0] == '"') {
        for (size_t i = 1; i < text.size(); ++i) {
            if (text[i] == '"') return out;
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char e = text[++i];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                out += text[i];
            }
        }
        return std::string();
    }
    if (text[0] == '|' || text[0] == '>' || text[0] == '[' || text[0] == '{' || text[0] == '&' ||
        text[0] == '*' || text[0] == '!')
        return std::string();
    // Only a "#" after a space starts a comment, so /games/a#b stays whole.
    const size_t comment = text.find(" #");
    return Trim(comment == std::string::npos ? text : text.substr(0, comment));
}

}  // namespace

std::string YamlValue(const std::string& text, const std::string& section, const std::string& key) {
    bool inSection = section.empty();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::string body = Trim(line);
        if (body.empty() || body[0] == '#') continue;
        const size_t indent = Indent(line);
        if (indent == 0) {
            if (!section.empty()) {
                // Each unindented line sets this anew, so the next top-level key ends the section.
                inSection = body == section + ":";
                continue;
            }
        } else if (section.empty()) {
            continue;  // below some top-level key
        }
        if (!inSection) continue;
        // The colon must follow the key at once, then a space or the end of the line: "prefix"
        // matches neither "prefix_x: 1" nor "prefix:/a".
        if (body.compare(0, key.size() + 1, key + ":") == 0 &&
            (body.size() == key.size() + 1 || body[key.size() + 1] == ' '))
            return Scalar(body.substr(key.size() + 1));
    }
    return std::string();
}

std::string AbsoluteConfigPath(const std::string& path, const std::string& home) {
    std::string result = path;
    // "~/Games/" with home "/home/u" becomes "/home/u/Games/" and loses its last slash below;
    // "~other/x" isn't expanded and comes back empty.
    if (!home.empty() && (path == "~" || path.compare(0, 2, "~/") == 0))
        result = home + path.substr(1);
    if (result.empty() || result[0] != '/') return std::string();
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace prefixes
