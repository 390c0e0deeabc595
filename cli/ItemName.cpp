/*
 * Backslashes are converted before trimming, so ".\Rpl\Codecs\" loses both ends and becomes
 * "Rpl/Codecs"; a lone "/" stays.
 */
#include "ItemName.h"

#include "WideUtf8.h"

std::string ItemName(const std::string& engineName) {
    std::string name = AnsiToUtf8(engineName);
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}
