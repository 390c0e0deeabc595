// What a command found or did, as the output forms show it: plain values, apart from the
// engine's own reports so that the display doesn't depend on how a run is carried out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileView {
    std::string file;   // as ItemName spells it: "Rpl/Codecs/cook.dll"
    const char* state;  // "ok", "missing" or "damaged"
};

struct StatusView {
    std::string prefix;  // the Wine prefix's Linux path; empty on Windows
    std::string folder;  // the folder judged, or the one a repair would make
    bool found = false;
    bool complete = false;
    std::vector<FileView> files;  // all twelve, in check order
    int64_t lastRepair = 0;       // seconds since 1970 UTC; 0: none recorded
    bool placeholderPayload = false;  // the build carries placeholders, not decoders
};

// One item of a repair or a restore.
struct ItemView {
    std::string name;     // as ItemName spells it
    bool done = false;    // written, or removed
    std::string problem;  // why not, when not done
    bool kept = false;    // not done, but on purpose or for another's sake: the file stays
                          // as it was ("kept")
};

struct RunView {
    std::string prefix, folder;
    bool ok = false;
    std::string message;  // one line: what was done, or what went wrong
    std::vector<ItemView> items;
};
