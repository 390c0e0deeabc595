// Reading the text description of a program file's version information.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VersionStringTable {
    std::string name;  // language and code page in hexadecimal, such as "080404b0"
    std::vector<std::pair<std::string, std::string>> strings;  // key, value (UTF-8)
};

struct VersionDescription {
    uint32_t fileVersion[2] = {0, 0};  // most and least significant halves
    uint32_t productVersion[2] = {0, 0};
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    std::vector<VersionStringTable> tables;
    std::vector<uint32_t> translations;  // language in the low word, code page in the high
};

// Reads lines "Keyword value..." ('#' starts a comment line). Answers false and a message
// naming the line when something is wrong or a version, table or translation is missing.
bool ParseVersionText(const std::string& text, VersionDescription& out, std::string& error);

// UTF-8 to UTF-16; false on a malformed sequence.
bool Utf8ToUtf16(const std::string& in, std::u16string& out);
