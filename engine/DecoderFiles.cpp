/*
 * Derives the payload's name lists from one entry table, each built once on first use, and turns
 * stored names into Windows paths.
 */
#include "DecoderFiles.h"

#include "PayloadEntries.h"

const std::vector<std::string>& PayloadEntryNames() {
    static const std::vector<std::string> names(std::begin(kPayloadEntries),
                                                std::end(kPayloadEntries));
    return names;
}

const std::vector<std::string>& DecoderFileNames() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> list;
        for (const std::string& name : PayloadEntryNames()) {
            // Names ending in a slash stand for folders and are left out.
            if (!name.empty() && name.back() != '/') list.push_back(name);
        }
        return list;
    }();
    return files;
}

// "Rpl/Codecs/" becomes "Rpl\Codecs"; an empty name stays empty.
std::string StoredNameToRelativePath(const std::string& stored) {
    std::string path = stored;
    if (!path.empty() && path.back() == '/') path.pop_back();
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}
