// MultiByteToWideChar and IsDBCSLeadByte for the program's code page, over iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "codepage.h"
#include "windows.h"

namespace {

constexpr wchar_t kReplacement = L'\xFFFD';

// One descriptor per call: an iconv descriptor carries state and must not be shared
// between threads.
class Converter {
public:
    Converter() : cd_(iconv_open("WCHAR_T", "CP936")) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts all of `bytes`; false at the first invalid byte when `strict`.
bool Convert(const char* bytes, size_t length, bool strict, std::wstring* out) {
    // Code page 936 keeps ASCII as it is: most names need no descriptor at all.
    if (std::all_of(bytes, bytes + length, [](char c) { return (c & 0x80) == 0; })) {
        out->append(bytes, bytes + length);
        return true;
    }
    Converter converter;
    if (!converter.ok()) return false;
    std::wstring buffer(length + 1, L'\0');  // a byte gives at most one character
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    while (inLeft > 0) {
        char* dest = reinterpret_cast<char*>(&buffer[0]);
        size_t destLeft = buffer.size() * sizeof(wchar_t);
        const size_t result = iconv(converter.get(), &in, &inLeft, &dest, &destLeft);
        const int error = errno;
        out->append(buffer.data(), reinterpret_cast<wchar_t*>(dest) - buffer.data());
        if (result != static_cast<size_t>(-1)) break;
        if (error == E2BIG) continue;
        // EILSEQ: an invalid byte; EINVAL: a sequence cut off by the end of the text.
        if (strict) return false;
        out->push_back(kReplacement);
        ++in;
        --inLeft;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength) {
    if ((codePage != CP_ACP && codePage != CP_GBK) || !multiByte || multiByteLength == 0 ||
        multiByteLength < -1 || wideLength < 0 || (wideLength > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted too and counted.
    const size_t length =
        multiByteLength == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
    std::wstring converted;
    if (!Convert(multiByte, length, (flags & MB_ERR_INVALID_CHARS) != 0, &converted)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (wideLength == 0) return needed;
    if (needed > wideLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wide, converted.data(), converted.size() * sizeof(wchar_t));
    return needed;
}

BOOL IsDBCSLeadByte(BYTE testChar) { return platform::IsLeadByte936(testChar); }
