/*
 * Reads nested key and value text with a small tokenizer and a stack of the enclosing block names.
 * Each turn of the main loop takes a key, then either a value or an opening brace that pushes the
 * key; a closing brace pops it. Only the depth and names on the stack decide whether a value is a
 * folder. Any token out of place ends the loop, and the folders found so far are returned.
 */
#include "SteamLibraries.h"

#include <cctype>

namespace prefixes {
namespace {

constexpr int kMaxDepth = 16;  // the file nests three deep; deeper is no library list

// Keeps a reference to the text, which must outlive it.
class Tokens {
public:
    explicit Tokens(const std::string& text) : text_(text) {}

    enum Kind { kEnd, kOpen, kClose, kText };
    // The next token; kText puts its (unescaped) text in *text.
    Kind Next(std::string* text) {
        for (;;) {
            while (pos_ < text_.size() && isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            if (pos_ >= text_.size()) return kEnd;
            if (text_.compare(pos_, 2, "//") == 0) {
                pos_ = text_.find('\n', pos_);
                if (pos_ == std::string::npos) pos_ = text_.size();
                continue;
            }
            break;
        }
        const char c = text_[pos_];
        if (c == '{') return ++pos_, kOpen;
        if (c == '}') return ++pos_, kClose;
        text->clear();
        if (c == '"') {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
                    // The escaped character stands for itself except n and t, so "D:\\Games" in
                    // the file gives D:\Games.
                    const char e = text_[++pos_];
                    *text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    *text += text_[pos_];
                }
                ++pos_;
            }
            // Reported as the end, so the caller drops the half-read text rather than taking it
            // for a folder.
            if (pos_ >= text_.size()) return kEnd;  // unterminated
            ++pos_;
            return kText;
        }
        // A bare word. Its first character is no blank, brace or quote, so at least one character
        // is consumed and the caller's loop moves on.
        while (pos_ < text_.size() && !isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '{' && text_[pos_] != '}' && text_[pos_] != '"')
            *text += text_[pos_++];
        return kText;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> SteamLibraryFolders(const std::string& vdfText) {
    std::vector<std::string> folders;
    Tokens tokens(vdfText);
    // The path of keys down to the current block: root, then an entry.
    std::vector<std::string> path;
    std::string key, value;
    for (;;) {
        Tokens::Kind kind = tokens.Next(&key);
        if (kind == Tokens::kEnd) break;
        if (kind == Tokens::kClose) {
            if (path.empty()) break;
            path.pop_back();
            continue;
        }
        if (kind == Tokens::kOpen) break;  // a block without a key: not this file
        kind = tokens.Next(&value);
        if (kind == Tokens::kOpen) {
            if (static_cast<int>(path.size()) >= kMaxDepth) break;
            path.push_back(Lower(key));
            continue;
        }
        if (kind != Tokens::kText) break;
        // With "libraryfolders" { "1" { "path" "/mnt/games" "apps" { "5" "7" } } }, the path is
        // taken at depth two, while "5" sits at depth three and is ignored although it is all
        // digits.
        const bool inRoot = path.size() == 1 && path[0] == "libraryfolders";
        const bool inEntry = path.size() == 2 && path[0] == "libraryfolders" && AllDigits(path[1]);
        if ((inRoot && AllDigits(key)) || (inEntry && Lower(key) == "path")) {
            if (!value.empty()) folders.push_back(value);
        }
    }
    return folders;
}

}  // namespace prefixes
