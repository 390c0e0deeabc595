#include "UIText.h"

#include <vector>

namespace toolkit {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Where the path starts: a drive ("C:\") or a "/" at the start of the text or after a space
// or a colon; npos when there is none.
size_t PathStart(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const bool wordStart =
            i == 0 || text[i - 1] == L' ' || text[i - 1] == L':' || text[i - 1] == L'\uFF1A';
        if (!wordStart) continue;
        if (text[i] == L'/') return i;
        if (i + 2 < text.size() && IsLetter(text[i]) && text[i + 1] == L':' &&
            IsSeparator(text[i + 2]))
            return i;
    }
    return std::wstring::npos;
}

// One past the path's end: the end of the last word from `start` on with a separator.
size_t PathEnd(const std::wstring& text, size_t start) {
    size_t end = start;
    size_t wordBegin = start;
    while (wordBegin < text.size()) {
        size_t wordEnd = text.find(L' ', wordBegin);
        if (wordEnd == std::wstring::npos) wordEnd = text.size();
        for (size_t i = wordBegin; i < wordEnd; ++i)
            if (IsSeparator(text[i])) {
                end = wordEnd;
                break;
            }
        wordBegin = wordEnd + 1;
    }
    return end;
}

}  // namespace

std::wstring ShortenPathToFit(const std::wstring& text,
                              const std::function<bool(const std::wstring&)>& fits) {
    const size_t start = PathStart(text);
    if (start == std::wstring::npos) return text;
    const size_t end = PathEnd(text, start);
    const std::wstring path = text.substr(start, end - start);
    // The parts with the separator that ends each.
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) continue;
        parts.push_back(path.substr(from, i + 1 - from));
        from = i + 1;
    }
    if (from < path.size()) parts.push_back(path.substr(from));
    if (parts.size() < 3) return text;
    const wchar_t separator = path[parts[0].size() - 1];
    std::wstring shortest = text;
    // Keep the first `head` parts and the last one, fewer heads each round.
    for (size_t head = parts.size() - 2; head >= 1; --head) {
        std::wstring shortened;
        for (size_t i = 0; i < head; ++i) shortened += parts[i];
        shortened += L'\u2026';
        shortened += separator;
        shortened += parts.back();
        shortest = text.substr(0, start) + shortened + text.substr(end);
        if (fits(shortest)) break;
    }
    return shortest;
}

}  // namespace toolkit
