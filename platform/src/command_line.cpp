// GetCommandLineW and CommandLineToArgvW over the argv of main.
#include "command_line.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "shellapi.h"
#include "windows.h"

namespace platform {
namespace {

// Held while g_commandLine is created, replaced or looked up.
std::mutex g_mutex;
std::wstring* g_commandLine = nullptr;  // never freed: GetCommandLineW's text lives for ever

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name is taken as it stands: quotes group, backslashes are plain characters,
// and a quote can't be part of it.
std::wstring QuoteProgramName(const std::wstring& name) {
    std::wstring bare;
    for (wchar_t c : name)
        if (c != L'"') bare += c;
    // An empty name must become "" or the splitter would take the first argument for the program.
    bool blank = bare.empty();
    for (wchar_t c : bare) blank = blank || IsBlank(c);
    return blank ? L"\"" + bare + L"\"" : bare;
}

// An argument after the program name: backslashes count only before a quote, where each
// pair stands for one backslash and an odd one escapes the quote.
std::wstring QuoteArgument(const std::wstring& arg) {
    // An empty argument is written as "", since bare blanks would make it vanish when the line is
    // split.
    bool needsQuotes = arg.empty();
    for (wchar_t c : arg) needsQuotes = needsQuotes || IsBlank(c) || c == L'"';
    if (!needsQuotes) return arg;
    std::wstring out = L"\"";
    // Backslashes are held back until the next character shows whether they need doubling.
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // For a\"b the one backslash becomes 1 * 2 + 1 = 3 before the quote; SplitCommandLine
        // turns these into one backslash and a literal quote.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

// Splits a command line the way the shell's CommandLineToArgvW does.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> args;
    const wchar_t* p = line;

    // The program name: up to the closing quote, or up to the first blank.
    std::wstring name;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') name += *p++;
        // A name whose quote is never closed runs to the end of the line, so step over a quote
        // only if one is there.
        if (*p == L'"') ++p;
    } else {
        while (*p && !IsBlank(*p)) name += *p++;
    }
    args.push_back(name);

    for (;;) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        std::wstring arg;
        bool quoted = false;
        // Quotes may open and close in the middle of an argument: a"b c"d is the single argument
        // ab cd.
        while (*p && (quoted || !IsBlank(*p))) {
            if (*p == L'\\') {
                size_t backslashes = 0;
                while (*p == L'\\') {
                    ++backslashes;
                    ++p;
                }
                // Three backslashes and a quote add one backslash and a literal quote. Two add one
                // backslash and leave the quote for the next turn, where it switches quoting.
                if (*p == L'"') {
                    arg.append(backslashes / 2, L'\\');
                    if (backslashes % 2) {
                        arg += L'"';
                        ++p;
                    }
                } else {
                    arg.append(backslashes, L'\\');
                }
            } else if (*p == L'"') {
                ++p;
                // So "a""b c" gives a"b and then c, because the blank is no longer quoted.
                if (quoted && *p == L'"') {
                    // A doubled quote inside quotes is one quote, and it ends the quoting.
                    arg += L'"';
                    ++p;
                }
                quoted = !quoted;
            } else {
                arg += *p++;
            }
        }
        // Added even when no text was collected, which is how "" comes back as an empty argument.
        args.push_back(arg);
    }
    return args;
}

std::wstring ModuleFileName() {
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so the text is built from the returned length. A failure
    // gives an empty name.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? HostToWide(std::string(buffer.data(), length)) : std::wstring();
}

}  // namespace

// Decodes UTF-8 so that WideToHost can restore the exact bytes, even of names that aren't valid
// UTF-8. A bad byte is 0x80 or above and becomes a lone surrogate in DC80 to DCFF: FF turns into
// DCFF and back into FF.
std::wstring HostToWide(const std::string& text) {
    std::wstring out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        uint32_t code = length == 1   ? c
                        : length == 2 ? c & 0x1F
                        : length == 3 ? c & 0x0F
                                      : c & 0x07;
        bool valid = length > 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the smallest two-byte value 0x80, so both bytes are kept as
        // strays. Refusing encoded surrogates also keeps real text from colliding with the
        // stray-byte marks.
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out += static_cast<wchar_t>(0xDC00 + c);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(code);
        i += length;
    }
    return out;
}

std::string WideToHost(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        // A byte that HostToWide could not decode goes out again unchanged.
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                out += '?';  // another lone surrogate has no Linux form
                continue;
            }
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

// Stores the whole line for GetCommandLineW and returns only the quoted arguments, without the
// program name. Both are built before the lock is taken.
std::wstring SetProcessCommandLine(int argc, char** argv) {
    std::wstring line = QuoteProgramName(argc > 0 && argv[0] ? HostToWide(argv[0]) : L"");
    std::wstring rest;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) rest += L' ';
        rest += QuoteArgument(HostToWide(argv[i]));
    }
    if (!rest.empty()) line += L' ' + rest;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The string object is created once and later calls assign to it.
    if (!g_commandLine) g_commandLine = new std::wstring;
    *g_commandLine = line;
    return rest;
}

}  // namespace platform

LPWSTR GetCommandLineW() {
    std::lock_guard<std::mutex> lock(platform::g_mutex);
    if (!platform::g_commandLine) platform::g_commandLine = new std::wstring;
    // Before SetProcessCommandLine has run this points at the terminator of an empty string, so
    // callers get empty text and not null.
    return &(*platform::g_commandLine)[0];
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* numArgs) {
    if (!numArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!commandLine || !*commandLine)
        args.push_back(platform::ModuleFileName());  // as the shell does for an empty line
    else
        args = platform::SplitCommandLine(commandLine);

    // One block, freed with LocalFree: the pointer table, then the texts.
    size_t size = (args.size() + 1) * sizeof(LPWSTR);
    // Each text needs room for its terminator. With 8-byte pointers and 4-byte characters, "a" and
    // "bc" take 3 * 8 + (2 + 3) * 4 = 44 bytes.
    for (const std::wstring& arg : args) size += (arg.size() + 1) * sizeof(wchar_t);
    LPWSTR* table = static_cast<LPWSTR*>(LocalAlloc(0, size));
    if (!table) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The texts start after the table's extra null entry. The pointers come first because they
    // have the stricter alignment.
    wchar_t* text = reinterpret_cast<wchar_t*>(table + args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) {
        table[i] = text;
        std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(wchar_t));
        text += args[i].size() + 1;
    }
    // The closing null is not counted in numArgs, which is written only on success.
    table[args.size()] = nullptr;
    *numArgs = static_cast<int>(args.size());
    return table;
}

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    // At least one byte is requested, because malloc(0) may return null and would look like a
    // failure.
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                           : std::malloc(bytes ? bytes : 1);
    if (!memory) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory) {
    // Null is accepted, as free ignores it. The null result means success to a Win32 caller.
    std::free(memory);
    return nullptr;
}
