// The text of a profile file: the program's narrow code page (936), or UTF-16 marked by a
// byte-order mark at the file's start (FF FE, or FE FF for big-endian), which is read and
// written in that form. A UTF-8 mark is not recognised, as on Windows: it is narrow text.
//
// Lines are parsed in a working form: the narrow text itself for a narrow file, UTF-8 for a
// UTF-16 one. The narrow names and values of the callers are converted to and from it.
#pragma once

#include <string>

namespace platform {

enum class ProfileEncoding { kNarrow, kUtf16Le, kUtf16Be };

class ProfileCodec {
public:
    // The encoding its byte-order mark gives the file; narrow without one.
    static ProfileCodec ForFile(const std::string& bytes);
    explicit ProfileCodec(ProfileEncoding encoding) : encoding_(encoding) {}

    ProfileEncoding encoding() const { return encoding_; }
    // Bytes of the byte-order mark, and of a code unit.
    size_t MarkSize() const { return Utf16() ? 2 : 0; }
    size_t UnitSize() const { return Utf16() ? 2 : 1; }
    // The code unit at byte offset `at`, which leaves a whole unit in `bytes`.
    unsigned Unit(const std::string& bytes, size_t at) const;

    // File bytes to working text and back.
    std::string Decode(const char* bytes, size_t size) const;
    std::string Encode(const std::string& working) const;
    // Narrow text of a caller to working text and back; what has no form in the other
    // becomes "?".
    std::string FromNarrow(const std::string& narrow) const;
    std::string ToNarrow(const std::string& working) const;

    // The form in which section and key names compare: ASCII letters case-insensitive.
    std::string Fold(const std::string& name) const;
    // Offset of the first single-byte `c` in working text, npos if none: in narrow text the
    // second byte of a double-byte character may look like "]".
    size_t Find(const std::string& working, char c, size_t from = 0) const;

private:
    bool Utf16() const { return encoding_ != ProfileEncoding::kNarrow; }

    ProfileEncoding encoding_;
};

}  // namespace platform
