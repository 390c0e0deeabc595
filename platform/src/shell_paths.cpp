// Shell path helpers over narrow path text. As Windows has them, they take only "\" as a
// separator ("/" is an ordinary character to them, though the file functions accept it).
// Results go into the caller's MAX_PATH buffer only when they fit; on failure the buffer is
// left as it was (PathRelativePathToA empties it).
#include <string.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "narrow_text.h"
#include "shlwapi.h"

using namespace platform;

namespace {

constexpr size_t kMaxLength = MAX_PATH - 1;

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]));
}

// The root a path starts with: "C:\" or "C:", "\\" (a network path), "\", or none.
size_t RootLength(const std::string& path) {
    if (HasDrive(path)) return path.size() >= 3 && path[2] == '\\' ? 3 : 2;
    if (path.compare(0, 2, "\\\\") == 0) return 2;
    return !path.empty() && path[0] == '\\' ? 1 : 0;
}

// The folder part of a path: without its last component, or without a trailing backslash.
std::string RemoveFileSpec(const std::string& path) {
    const size_t root = RootLength(path);
    if (path.size() > root && EndsWithChar(path, '\\')) return path.substr(0, path.size() - 1);
    size_t cut = root;
    size_t at = 0;
    for (const std::string& piece : SplitAtBackslashes(path)) {
        if (at > root) cut = at - 1;  // the backslash before this piece
        at += piece.size() + 1;
    }
    return path.substr(0, cut);
}

// Whether `length` bytes of `a` and `b` from `start` are equal once ASCII letters outside
// double-byte characters are upper-cased (FoldNarrow of each).
bool SameFolded(const std::string& a, const std::string& b, size_t start, size_t length) {
    for (size_t i = start; i < start + length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (IsLeadByte936(x)) {
            if (x != y || (i + 1 < start + length && a[i + 1] != b[i + 1])) return false;
            ++i;
            continue;
        }
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Where the piece of `path` that starts at `start` ends: its next backslash, or the end.
size_t PieceEnd(const std::string& path, size_t start) {
    size_t i = start;
    for (; i < path.size(); ++i) {
        if (IsLeadByte936(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            break;
        }
    }
    return i;
}

// Length of the leading components two paths share, compared case-insensitively; 0 when
// they share none (a drive root counts, a lone "\" does not).
size_t CommonPrefixLength(const std::string& a, const std::string& b) {
    const size_t root = RootLength(a);
    if (root != RootLength(b) || !SameFolded(a, b, 0, root)) return 0;
    size_t common = root == 3 ? root : 0;
    for (size_t start = root;;) {
        const size_t end = PieceEnd(a, start);
        if (end == start || PieceEnd(b, start) != end || !SameFolded(a, b, start, end - start))
            break;
        common = end;
        if (end >= a.size() || end >= b.size()) break;
        start = end + 1;
    }
    return common;
}

// Resolves "." and ".." the way the shell does: ".." takes the component before it (never
// the root), a "." goes unless it ends the path, and a relative path keeps the ".." it
// can't resolve. Empty components and a trailing backslash stay.
std::string Canonicalize(const std::string& path) {
    size_t root = RootLength(path);
    std::string result = path.substr(0, root);
    if (root == 2 && HasDrive(path) && path.size() == 2) result += '\\';  // "C:" is "C:\"
    const std::vector<std::string> pieces = SplitAtBackslashes(path.substr(root));
    std::vector<std::string> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece == "." && i + 1 < pieces.size()) continue;
        if (piece == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (root == 0) {
                kept.push_back(piece);
            }
            continue;
        }
        kept.push_back(piece);
    }
    for (size_t i = 0; i < kept.size(); ++i) result += (i ? "\\" : "") + kept[i];
    return result;
}

}  // namespace

BOOL PathFileExistsA(LPCSTR path) {
    return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL PathAppendA(LPSTR path, LPCSTR more) {
    if (!path || !more) return FALSE;
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxLength) return FALSE;
    std::string combined;
    if (HasDrive(more) || (more[0] == '\\' && more[1] == '\\')) {
        combined = more;  // an absolute path replaces the first
    } else {
        while (*more == '\\') ++more;
        combined = path;
        if (!combined.empty() && *more && !EndsWithChar(combined, '\\')) combined += '\\';
        combined += more;
    }
    const std::string result = Canonicalize(combined);
    if (result.size() > kMaxLength) return FALSE;
    memcpy(path, result.c_str(), result.size() + 1);
    return TRUE;
}

LPSTR PathAddBackslashA(LPSTR path) {
    if (!path) return nullptr;
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxLength) return nullptr;
    if (length == 0 || EndsWithChar(std::string(path, length), '\\')) return path + length;
    if (length + 1 > kMaxLength) return nullptr;
    path[length] = '\\';
    path[length + 1] = '\0';
    return path + length + 1;
}

BOOL PathRelativePathToA(LPSTR path, LPCSTR from, DWORD attributesFrom, LPCSTR to,
                         DWORD attributesTo) {
    if (!path || !from || !to) return FALSE;
    path[0] = '\0';
    if (strnlen(from, MAX_PATH) > kMaxLength || strnlen(to, MAX_PATH) > kMaxLength) return FALSE;

    // A file stands for the folder that holds it; the file's own name comes back at the end.
    const std::string target = to;
    std::string fromFolder = from;
    std::string toFolder = target;
    if (!(attributesFrom & FILE_ATTRIBUTE_DIRECTORY)) fromFolder = RemoveFileSpec(fromFolder);
    if (!(attributesTo & FILE_ATTRIBUTE_DIRECTORY)) toFolder = RemoveFileSpec(toFolder);
    const size_t common = CommonPrefixLength(fromFolder, toFolder);
    if (common == 0) return FALSE;  // another drive, or nothing to compare

    std::string result;
    std::string up = fromFolder.substr(common);
    if (up.empty()) {
        result = ".";
    } else {
        for (const std::string& piece : SplitAtBackslashes(up.substr(up[0] == '\\' ? 1 : 0)))
            if (!piece.empty()) result += result.empty() ? ".." : "\\..";
    }
    const std::string down = target.substr(common);
    if (!down.empty() && down[0] != '\\') result += '\\';
    result += down;
    if (result.size() > kMaxLength) return FALSE;
    memcpy(path, result.c_str(), result.size() + 1);
    return TRUE;
}
