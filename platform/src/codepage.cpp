/*
 * Converts text between code page 936 and UTF-8 through iconv, with a strict way in and a lossy
 * way out. Pure ASCII is the same in both and returns early without touching iconv. Cp936ToUtf8
 * hands over the whole string and fails on a bad byte, while Utf8ToCp936Lossy goes character by
 * character and puts a question mark where one fails. Each function keeps its own thread-local
 * descriptor, reset before every use.
 */
#include "codepage.h"

#include <errno.h>
#include <iconv.h>

#include <memory>

namespace platform {
namespace {

// One conversion descriptor per thread and direction: iconv_t is not safe to share.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    // Null buffers put the descriptor back in its initial state, so nothing from a failed
    // conversion reaches the next.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence starting with `c`, or 1 for a stray byte.
size_t Utf8SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

}  // namespace

bool Cp936ToUtf8(const std::string& narrow, std::string* utf8) {
    utf8->clear();
    bool ascii = true;
    for (unsigned char c : narrow) ascii = ascii && c < 0x80;
    if (ascii) {
        *utf8 = narrow;
        return true;
    }
    thread_local Converter converter("UTF-8", "CP936");
    if (!converter.ok()) return false;
    converter.reset();
    // A character takes at most three UTF-8 bytes here, so 4 input bytes get 4 * 3 + 4 = 16.
    std::string out(narrow.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(narrow.data());
    size_t inLeft = narrow.size();
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    // The result was cleared at the start, so it stays empty on failure.
    if (iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    *utf8 = out;
    return true;
}

std::string Utf8ToCp936Lossy(const std::string& utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return utf8;
    thread_local Converter converter("CP936", "UTF-8");
    std::string result;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            result += static_cast<char>(c);
            ++i;
            continue;
        }
        // Convert one character at a time so that a failure costs only that character.
        size_t length = Utf8SequenceLength(c);
        if (i + length > utf8.size()) length = utf8.size() - i;
        // E4 BD 41 is cut to length 2: one '?' for the two bytes, then 'A' is read normally.
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                length = k;  // a broken sequence: only its bytes so far are lost
                break;
            }
        }
        char buffer[8];
        bool converted = false;
        // Length 1 here is a stray byte or a lead with nothing valid after it, as ASCII was
        // handled above.
        if (converter.ok() && length > 1) {
            converter.reset();
            char* in = const_cast<char*>(utf8.data() + i);
            size_t inLeft = length;
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            converted =
                iconv(converter.get(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                inLeft == 0;
            if (converted) result.append(buffer, sizeof buffer - outLeft);
        }
        if (!converted) result += '?';
        i += length;
    }
    return result;
}

}  // namespace platform
