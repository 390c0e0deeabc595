// Profile (INI) files, for what the program uses.
//
// Reading: section and key names compare case-insensitively, the value is trimmed of
// blanks and of one pair of enclosing quotes, and the default comes back when the file, the
// section or the key is missing. A file of any content reads without harm.
//
// Writing changes only the line of the key (or adds the section and the key) and keeps
// every other byte. The new text goes to a temporary file beside the old one, is flushed to
// disk and then renamed over it, so a failure at any point leaves the old file or the new
// one, never a mixture. A profile file that is a link is neither read nor written.
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "host_path.h"
#include "narrow_text.h"
#include "platform_testing.h"
#include "windows.h"

namespace platform {
namespace {

// Larger files are not profile files; refusing them keeps memory use bounded.
constexpr off_t kMaxProfileSize = 16 * 1024 * 1024;

std::atomic<bool (*)()> beforeRename{nullptr};
std::mutex writeMutex;  // one read-modify-write at a time within the process

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
};

enum class Kind { kOther, kSection, kKey };

struct Parsed {
    Kind kind = Kind::kOther;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
};

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

Parsed Parse(const std::string& text) {
    Parsed parsed;
    std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed[0] == '[') {
        parsed.kind = Kind::kSection;
        size_t close = trimmed.find(']');
        parsed.name =
            Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return parsed;
    }
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return parsed;
    parsed.kind = Kind::kKey;
    parsed.name = Trim(trimmed.substr(0, equals));
    parsed.value = Trim(trimmed.substr(equals + 1));
    if (parsed.value.size() >= 2 && (parsed.value[0] == '"' || parsed.value[0] == '\'') &&
        parsed.value.back() == parsed.value[0])
        parsed.value = parsed.value.substr(1, parsed.value.size() - 2);
    return parsed;
}

std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t newline = content.find('\n', pos);
        Line line;
        if (newline == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            size_t textEnd = newline > pos && content[newline - 1] == '\r' ? newline - 1 : newline;
            line.text = content.substr(pos, textEnd - pos);
            line.end = content.substr(textEnd, newline + 1 - textEnd);
            pos = newline + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool SameName(const std::string& a, const std::string& b) { return FoldNarrow(a) == FoldNarrow(b); }

// Indices of the lines of a section: [header, end).
struct SectionRange {
    size_t header = 0, end = 0;
    bool found = false;
};

SectionRange FindSection(const std::vector<Line>& lines, const std::string& section) {
    SectionRange range;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed parsed = Parse(lines[i].text);
        if (parsed.kind != Kind::kSection) continue;
        if (range.found) {
            range.end = i;
            return range;
        }
        if (SameName(parsed.name, section)) {
            range.found = true;
            range.header = i;
        }
    }
    range.end = lines.size();
    return range;
}

std::string ProfileLocation(const char* fileName) {
    // A bare file name lives in the Windows folder, as on Windows.
    std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) return "C:\\windows\\" + name;
    return name;
}

// Reads the located regular file; false with an error code when it can't be.
DWORD ReadLocated(const Located& at, std::string* content) {
    content->clear();
    if (!at.exists) return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(at.st.st_mode)) return ERROR_ACCESS_DENIED;
    if (at.st.st_size > kMaxProfileSize) return ERROR_NOT_ENOUGH_MEMORY;
    UniqueFd fd(openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return ErrorFromErrno(errno);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        if (n == 0) break;
        content->append(buffer, static_cast<size_t>(n));
        if (content->size() > static_cast<size_t>(kMaxProfileSize)) return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

// The text after the edit: the key set to value, the key removed (null value), or the
// section removed (null key).
std::string Edit(const std::string& content, const std::string& section, const char* key,
                 const char* value) {
    std::vector<Line> lines = SplitLines(content);
    std::string newline = !lines.empty() && !lines[0].end.empty() ? lines[0].end : "\r\n";
    SectionRange range = FindSection(lines, section);

    if (!key) {
        if (range.found) lines.erase(lines.begin() + range.header, lines.begin() + range.end);
    } else if (!range.found) {
        if (value) {
            if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;
            lines.push_back({"[" + section + "]", newline});
            lines.push_back({std::string(key) + "=" + value, newline});
        }
    } else {
        size_t keyLine = 0;
        bool found = false;
        size_t lastFilled = range.header;
        for (size_t i = range.header + 1; i < range.end; ++i) {
            Parsed parsed = Parse(lines[i].text);
            if (!Trim(lines[i].text).empty()) lastFilled = i;
            if (!found && parsed.kind == Kind::kKey && SameName(parsed.name, key)) {
                keyLine = i;
                found = true;
            }
        }
        if (found && !value) {
            lines.erase(lines.begin() + keyLine);
        } else if (found) {
            lines[keyLine].text = Parse(lines[keyLine].text).name + "=" + value;
        } else if (value) {
            if (lines[lastFilled].end.empty()) lines[lastFilled].end = newline;
            lines.insert(lines.begin() + lastFilled + 1, {std::string(key) + "=" + value, newline});
        }
    }

    std::string result;
    for (const Line& line : lines) result += line.text + line.end;
    return result;
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string TemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random) r = static_cast<unsigned char>(rand());
    std::string name = ".~profile-";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name + ".tmp";
}

// Replaces the located file with `content` through a flushed temporary file and a rename.
DWORD ReplaceFile(const Located& at, const std::string& content) {
    int folder = at.folder.get();
    std::string temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
        temporary = TemporaryName();
        fd.reset(openat(folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST) return ErrorFromErrno(errno);
    }
    if (!fd.valid()) return ERROR_ACCESS_DENIED;
    if (at.exists) {
        // The new file keeps the old one's permissions and, where allowed, its owner.
        fchmod(fd.get(), at.st.st_mode & 07777);
        if (fchown(fd.get(), at.st.st_uid, at.st.st_gid) != 0) {
            // Only root may give a file away; otherwise the writer owns the new file.
        }
    }
    DWORD error = 0;
    if (!WriteAll(fd.get(), content) || fsync(fd.get()) != 0) error = ErrorFromErrno(errno);
    fd.reset();
    bool (*hook)() = beforeRename.load();
    if (!error && hook && !hook()) error = ERROR_WRITE_FAULT;
    if (!error && renameat(folder, temporary.c_str(), folder, at.name.c_str()) != 0)
        error = ErrorFromErrno(errno);
    if (error) {
        unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    fsync(folder);
    return 0;
}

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
    if (list.size() + 1 <= size) {
        list.copy(buffer, list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    list.copy(buffer, size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace
}  // namespace platform

using namespace platform;

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                               LPSTR returnedString, DWORD size, LPCSTR fileName) {
    if (!returnedString || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string fallback = defaultValue ? defaultValue : "";
    std::string content;
    DWORD error = ERROR_INVALID_PARAMETER;
    if (fileName) {
        Located at;
        error = Locate(ProfileLocation(fileName).c_str(), Walk::kRead, &at);
        if (!error) error = ReadLocated(at, &content);
    }
    SetLastError(error ? error : ERROR_SUCCESS);
    std::vector<Line> lines = SplitLines(content);
    if (!appName) {
        std::vector<std::string> sections;
        for (const Line& line : lines) {
            Parsed parsed = Parse(line.text);
            if (parsed.kind == Kind::kSection) sections.push_back(parsed.name);
        }
        return CopyOutList(sections, returnedString, size);
    }
    SectionRange range = FindSection(lines, appName);
    if (!range.found) {
        return keyName ? CopyOut(fallback, returnedString, size)
                       : CopyOutList({}, returnedString, size);
    }
    std::vector<std::string> keys;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        Parsed parsed = Parse(lines[i].text);
        if (parsed.kind != Kind::kKey) continue;
        if (!keyName) {
            keys.push_back(parsed.name);
        } else if (SameName(parsed.name, keyName)) {
            return CopyOut(parsed.value, returnedString, size);
        }
    }
    if (!keyName) return CopyOutList(keys, returnedString, size);
    return CopyOut(fallback, returnedString, size);
}

BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR value, LPCSTR fileName) {
    if (!appName || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(writeMutex);
    Located at;
    DWORD error = Locate(ProfileLocation(fileName).c_str(), Walk::kChange, &at);
    if (!error && at.name.empty()) error = ERROR_ACCESS_DENIED;
    if (!error && at.exists && (!S_ISREG(at.st.st_mode) || !(at.st.st_mode & S_IWUSR)))
        error = ERROR_ACCESS_DENIED;  // a link, a folder, a device or a read-only file
    std::string content;
    if (!error && at.exists) error = ReadLocated(at, &content);
    if (!error) {
        std::string edited = Edit(content, appName, keyName, value);
        if (edited != content || (!at.exists && keyName && value)) error = ReplaceFile(at, edited);
    }
    SetLastError(error ? error : ERROR_SUCCESS);
    return error ? FALSE : TRUE;
}

void PlatformSetBeforeProfileRename(bool (*hook)()) { beforeRename.store(hook); }
