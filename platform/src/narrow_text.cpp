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
    return last != std::string::npos && last == text.size() - 1 && text[last] == c;
}

std::vector<std::string> SplitNarrowPath(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (IsLeadByte936(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            current += c;
            current += text[++i];
        } else if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace platform
