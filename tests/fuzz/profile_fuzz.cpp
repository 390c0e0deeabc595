// libFuzzer target for profile files. The input is the file's bytes. Every input goes
// through the in-memory core the Win32 calls wrap: the section list, the key lists of the
// first sections and the values of their first keys, read into buffers of exactly their size
// (small and large), then one write chosen by the input. One input in 16 also goes through the real
// calls on a profile file in a temporary prefix (on tmpfs where there is one), whose answers and
// bytes must be the core's.
//
// Checked: nothing is read or written past a buffer (the sanitizers see it, and the count
// and terminators are checked); a small buffer holds the start of what a large one holds; a
// write changes at most the lines of its own key or section, keeps the byte-order mark and
// every other line byte for byte, and leaves every other section reading as before; a key
// written with a plain value reads back as that value.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "profile_text.h"
#include "temp_wine_prefix.h"
#include "windows.h"

using platform::ProfileText;

namespace {

constexpr size_t kMaxSections = 4, kMaxKeys = 6;
// A buffer no answer for the current input fills: the names and values of a file are not
// longer than its bytes, and a list adds a terminator per name.
DWORD large = 0;
// The small buffers: one character, and a size from 2 to 15 chosen by the input.
DWORD smallSizes[2] = {1, 2};

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

// One read into a heap buffer of exactly `size`, so that the sanitizer sees any overrun.
struct Answer {
    DWORD count = 0;
    std::string text;  // the `count` characters copied
};

template <typename ReadFn>
Answer ReadInto(DWORD size, ReadFn read) {
    std::unique_ptr<char[]> buffer(new char[size]);
    memset(buffer.get(), '#', size);
    Answer answer;
    answer.count = read(buffer.get(), size);
    CHECK(answer.count < size);
    CHECK(buffer[answer.count] == '\0');
    answer.text.assign(buffer.get(), answer.count);
    if (size == large) CHECK(answer.count + 2 < size);
    return answer;
}

// A list (names, each with its terminator): cut short, it ends in two terminators and holds
// the start of the whole list.
void CheckList(const Answer& whole, DWORD size, const Answer& small) {
    if (whole.count < size) {
        CHECK(small.text == whole.text);
    } else if (size >= 2) {
        CHECK(small.count == size - 2);
        CHECK(small.text == whole.text.substr(0, size - 2));
    } else {
        CHECK(small.count == 0);
    }
}

// A single string: cut short, it is the start of the whole one.
void CheckString(const Answer& whole, DWORD size, const Answer& small) {
    CHECK(small.text == whole.text.substr(0, size - 1));
}

std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// What one input reads: its sections, their keys and values.
struct Reading {
    std::string sectionList;
    std::vector<std::string> sections;
    std::vector<std::string> keyLists;             // per section
    std::vector<std::vector<std::string>> values;  // per section, per key
    std::vector<std::vector<std::string>> keys;
};

Reading ReadAll(const ProfileText& text) {
    auto read = [&](const char* section, const char* key, const char* fallback, char* buffer,
                    DWORD size) { return text.Read(section, key, fallback, buffer, size); };
    Reading reading;
    Answer sections =
        ReadInto(large, [&](char* b, DWORD n) { return read(nullptr, nullptr, "default", b, n); });
    for (DWORD size : smallSizes)
        CheckList(sections, size, ReadInto(size, [&](char* b, DWORD n) {
                      return read(nullptr, nullptr, "default", b, n);
                  }));
    reading.sectionList = sections.text;
    reading.sections = Names(sections.text);
    if (reading.sections.size() > kMaxSections) reading.sections.resize(kMaxSections);

    for (const std::string& section : reading.sections) {
        const char* s = section.c_str();
        Answer keys = ReadInto(large, [&](char* b, DWORD n) { return read(s, nullptr, "", b, n); });
        for (DWORD size : smallSizes) {
            Answer small =
                ReadInto(size, [&](char* b, DWORD n) { return read(s, nullptr, "", b, n); });
            if (keys.count > 0) CheckList(keys, size, small);
        }
        reading.keyLists.push_back(keys.text);
        std::vector<std::string> names = Names(keys.text);
        if (names.size() > kMaxKeys) names.resize(kMaxKeys);
        std::vector<std::string> values;
        for (const std::string& key : names) {
            const char* k = key.c_str();
            Answer value =
                ReadInto(large, [&](char* b, DWORD n) { return read(s, k, "default", b, n); });
            for (DWORD size : smallSizes)
                CheckString(value, size, ReadInto(size, [&](char* b, DWORD n) {
                                return read(s, k, "default", b, n);
                            }));
            values.push_back(value.text);
        }
        reading.keys.push_back(names);
        reading.values.push_back(values);
    }
    return reading;
}

// The write an input asks for, chosen by its bytes.
struct Write {
    std::string section;
    bool hasKey = true, hasValue = true;
    std::string key, value;
    bool plain = false;  // names and value that read back unchanged
};

uint32_t Hash(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Printable ASCII with no blank at either end, no quote at the start and nothing that the
// format gives a meaning.
bool Plain(const std::string& text, bool emptyAllowed) {
    if (text.empty()) return emptyAllowed;
    for (char c : text)
        if (c < 0x21 || c > 0x7E || c == '=' || c == '[' || c == ']' || c == '"' || c == '\'')
            return false;
    return true;
}

Write ChooseWrite(const Reading& reading, uint32_t hash) {
    static const char* const kValues[] = {"1700000000", "",    "  spaced  ", "\xD6\xD0\xCE\xC4",
                                          "\"quoted\"", "a=b", "-5"};
    Write write;
    write.value = kValues[(hash >> 8) % (sizeof kValues / sizeof kValues[0])];
    const bool haveSection = !reading.sections.empty();
    const size_t s = haveSection ? (hash >> 16) % reading.sections.size() : 0;
    switch (hash % 6) {
        case 0:  // an existing key set
        case 1:
            write.section = haveSection ? reading.sections[s] : "config";
            write.key = haveSection && !reading.keys[s].empty() ? reading.keys[s][0] : "LastUpdate";
            break;
        case 2:  // a new key in an existing section, or a new section
            write.section = haveSection ? reading.sections[s] : "config";
            write.key = "NewKey";
            break;
        case 3:
            write.section = "New Section";
            write.key = "LastUpdate";
            break;
        case 4:  // a key removed
            write.section = haveSection ? reading.sections[s] : "config";
            write.key = haveSection && !reading.keys[s].empty() ? reading.keys[s][0] : "Key";
            write.hasValue = false;
            break;
        default:  // a section removed
            write.section = haveSection ? reading.sections[s] : "config";
            write.hasKey = write.hasValue = false;
            break;
    }
    write.plain = write.hasKey && write.hasValue && Plain(write.section, false) &&
                  Plain(write.key, false) && Plain(write.value, true);
    return write;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

// A line of the file as raw bytes: its text and its line end.
struct RawLine {
    std::string text, end;
};

// The same line, or the same text with a lone CR that had to become a CR LF (where the CR
// came to stand before an empty LF line).
bool Kept(const RawLine& before, const RawLine& after, const std::string& cr,
          const std::string& crlf) {
    return before.text == after.text &&
           (before.end == after.end || (before.end == cr && after.end == crlf));
}

// The file's lines; the byte-order mark and what follows the last whole UTF-16 unit apart.
struct RawLines {
    std::string mark, tail, cr, crlf;
    std::vector<RawLine> lines;
};

RawLines SplitRaw(const std::string& bytes) {
    RawLines raw;
    const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0;
    const bool big = bytes.compare(0, 2, "\xFE\xFF") == 0;
    const size_t unit = little || big ? 2 : 1;
    raw.mark = bytes.substr(0, unit == 2 ? 2 : 0);
    const size_t limit = bytes.size() - (bytes.size() - raw.mark.size()) % unit;
    raw.tail = bytes.substr(limit);
    auto at = [&](size_t i) -> unsigned {
        if (unit == 1) return static_cast<unsigned char>(bytes[i]);
        unsigned first = static_cast<unsigned char>(bytes[i]);
        unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        return big ? first << 8 | second : second << 8 | first;
    };
    raw.cr = unit == 1 ? "\r" : big ? std::string("\0\r", 2) : std::string("\r\0", 2);
    raw.crlf = unit == 1 ? "\r\n" : big ? std::string("\0\r\0\n", 4) : std::string("\r\0\n\0", 4);
    size_t begin = raw.mark.size();
    for (size_t i = begin; i < limit;) {
        const size_t textEnd = i;
        const unsigned c = at(i);
        i += unit;
        if (c == '\r' && i < limit && at(i) == '\n') i += unit;
        const bool lineEnd = c == '\r' || c == '\n';
        if (lineEnd || i >= limit) {
            const size_t split = lineEnd ? textEnd : i;
            raw.lines.push_back(
                {bytes.substr(begin, split - begin), bytes.substr(split, i - split)});
            begin = i;
        }
    }
    return raw;
}

// A write keeps every line it doesn't change: outside one stretch of lines the files are
// the same, and that stretch is as small as the write allows.
void CheckKeptLines(const std::string& before, const std::string& after, const Write& write) {
    RawLines a = SplitRaw(before), b = SplitRaw(after);
    CHECK(a.mark == b.mark);
    CHECK(a.tail == b.tail);
    size_t prefix = 0;
    auto kept = [&](const RawLine& x, const RawLine& y) { return Kept(x, y, a.cr, a.crlf); };
    while (prefix < a.lines.size() && prefix < b.lines.size() &&
           kept(a.lines[prefix], b.lines[prefix]))
        ++prefix;
    size_t suffix = 0;
    while (suffix < a.lines.size() - prefix && suffix < b.lines.size() - prefix &&
           kept(a.lines[a.lines.size() - 1 - suffix], b.lines[b.lines.size() - 1 - suffix]))
        ++suffix;
    const size_t removed = a.lines.size() - prefix - suffix;
    const size_t added = b.lines.size() - prefix - suffix;
    if (!write.hasKey) {
        CHECK(added == 0);  // a section goes whole
    } else if (!write.hasValue) {
        CHECK(removed <= 1 && added == 0);
    } else {
        // The key's line replaced, or a new key (and section) after a line given an end.
        CHECK(removed <= 1 && added <= removed + 2);
    }
}

// After a write every other section reads as before, and a plain value reads back.
void CheckReadsAfter(const Reading& before, const ProfileText& edited, const Write& write) {
    for (size_t s = 0; s < before.sections.size(); ++s) {
        const std::string& section = before.sections[s];
        if (SameIgnoringAsciiCase(section, write.section)) continue;
        for (size_t k = 0; k < before.keys[s].size(); ++k) {
            Answer value = ReadInto(large, [&](char* b, DWORD n) {
                return edited.Read(section.c_str(), before.keys[s][k].c_str(), "default", b, n);
            });
            CHECK(value.text == before.values[s][k]);
        }
    }
    if (write.plain) {
        Answer value = ReadInto(large, [&](char* b, DWORD n) {
            return edited.Read(write.section.c_str(), write.key.c_str(), "default", b, n);
        });
        CHECK(value.text == write.value);
    }
}

// The real calls on a file in a temporary prefix, kept for the whole run.
struct Disk {
    std::unique_ptr<TempWinePrefix> prefix;
    Disk() {
        struct stat st;
        if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
        prefix.reset(new TempWinePrefix);
        TempWinePrefix::MakeDirs(prefix->HostPath("users/Public/rurez"));
    }
};

const char kFile[] = "C:\\users\\Public\\rurez\\config";

void CheckRealCalls(const std::string& bytes, const ProfileText& text, const Reading& reading,
                    const Write& write, const std::string& edited) {
    static Disk* disk = nullptr;
    if (!disk) {
        disk = new Disk;
        atexit([] { delete disk; });
    }
    const std::string host = disk->prefix->HostPath("users/Public/rurez/config");
    TempWinePrefix::WriteFile(host, bytes);

    auto both = [&](const char* section, const char* key, DWORD size) {
        Answer real = ReadInto(size, [&](char* b, DWORD n) {
            return GetPrivateProfileStringA(section, key, "default", b, n, kFile);
        });
        Answer core = ReadInto(
            size, [&](char* b, DWORD n) { return text.Read(section, key, "default", b, n); });
        CHECK(real.count == core.count && real.text == core.text);
    };
    both(nullptr, nullptr, large);
    both(nullptr, nullptr, 3);
    if (!reading.sections.empty()) {
        both(reading.sections[0].c_str(), nullptr, large);
        if (!reading.keys[0].empty())
            both(reading.sections[0].c_str(), reading.keys[0][0].c_str(), 5);
    }
    BOOL written = WritePrivateProfileStringA(
        write.section.c_str(), write.hasKey ? write.key.c_str() : nullptr,
        write.hasValue ? write.value.c_str() : nullptr, kFile);
    CHECK(written);
    CHECK(TempWinePrefix::ReadFile(host) == edited);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const uint32_t hash = Hash(data, size);
    large = static_cast<DWORD>(2 * size + 256);
    smallSizes[1] = 2 + (hash >> 4) % 14;
    const ProfileText text(bytes);
    const Reading reading = ReadAll(text);
    const Write write = ChooseWrite(reading, hash);

    const std::string edited =
        text.Edited(write.section, write.hasKey ? write.key.c_str() : nullptr,
                    write.hasValue ? write.value.c_str() : nullptr);
    CheckKeptLines(bytes, edited, write);
    CheckReadsAfter(reading, ProfileText(edited), write);
    if (hash >> 28 == 0) CheckRealCalls(bytes, text, reading, write, edited);
    return 0;
}
