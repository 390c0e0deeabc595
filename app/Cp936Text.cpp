#include "Cp936Text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr wchar_t kReplacement = L'\xFFFD';

// One conversion state per call: iconv descriptors must not be shared between threads.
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

}  // namespace

std::wstring Cp936ToWide(const std::string& text) {
    const size_t length = std::strlen(text.c_str());
    std::wstring out;
    Converter converter;
    if (!converter.ok()) {
        // No converter on this system: keep what is plain ASCII, mark the rest.
        for (size_t i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            out.push_back(c < 0x80 ? static_cast<wchar_t>(c) : kReplacement);
        }
        return out;
    }

    // Every byte gives at most one wide character.
    std::wstring buffer(length + 1, L'\0');
    char* in = const_cast<char*>(text.c_str());
    size_t inLeft = length;
    while (inLeft > 0) {
        char* dest = reinterpret_cast<char*>(&buffer[0]);
        size_t destLeft = buffer.size() * sizeof(wchar_t);
        size_t result = iconv(converter.get(), &in, &inLeft, &dest, &destLeft);
        const int error = errno;
        out.append(buffer.data(), reinterpret_cast<wchar_t*>(dest) - buffer.data());
        if (result != static_cast<size_t>(-1)) break;
        if (error == E2BIG) continue;
        // EILSEQ: an invalid byte; EINVAL: a sequence cut off by the end of the name.
        out.push_back(kReplacement);
        ++in;
        --inLeft;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}
