#include "narrow_text.h"

#include "codepage.h"

namespace platform {

std::string FoldNarrow(const std::string& text) {
    std::string folded = text;
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (IsLeadByte936(c)) {
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            folded[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return folded;
}

bool EndsWithChar(const std::string& text, char c) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        last = i;
        if (IsLeadByte936(static_cast<unsigned char>(text[i]))) ++i;
    }
    // After a final double-byte character `last` marks its lead byte, one short of the end, so a
    // second byte equal to `c` doesn't count.
    return last != std::string::npos && last == text.size() - 1 && text[last] == c;
}

std::vector<std::string> SplitAtBackslashes(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsLeadByte936(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == '\\') {
            parts.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    parts.emplace_back(text, start, text.size() - start);
    return parts;
}

}  // namespace platform
