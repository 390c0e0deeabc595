#include "FolderContainment.h"

#include "windows.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at separators that are whole characters: the second byte of a double-byte
// character may have the value of "\".
template <typename Visit>
bool EachComponent(const std::string& text, size_t start, Visit visit) {
    size_t begin = start;
    for (size_t i = start; i <= text.size(); ++i) {
        if (i < text.size() && IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (i == text.size() || IsSeparator(text[i])) {
            if (!visit(text.data() + begin, i - begin)) return false;
            begin = i + 1;
        }
    }
    return true;
}

bool IsOrdinaryName(const char* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (name[i] != '.' && name[i] != ' ') return true;
    return false;
}

// The length of `folder` without its trailing separators.
size_t WithoutTrailingSeparators(const std::string& folder) {
    size_t end = 0;  // end of the last character that is not a separator
    for (size_t i = 0; i < folder.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(folder[i])) && i + 1 < folder.size()) {
            end = ++i + 1;
        } else if (!IsSeparator(folder[i])) {
            end = i + 1;
        }
    }
    return end;
}

}  // namespace

bool LiesBelowFolder(const std::string& folder, const std::string& path) {
    const size_t base = WithoutTrailingSeparators(folder);
    if (base == 0 || path.compare(0, base, folder, 0, base) != 0) return false;
    size_t start = base;
    while (start < path.size() && IsSeparator(path[start])) ++start;
    if (start == base || start == path.size()) return false;
    return EachComponent(path, start, IsOrdinaryName);
}
