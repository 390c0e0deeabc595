// Shared fixture pieces for the engine tests: a decoder folder in a temporary prefix.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DecoderFiles.h"
#include "temp_wine_prefix.h"

// The decoder folder as the window names it, and where it lies in the prefix.
constexpr char kDecoderFolder[] = "C:\\Users\\Public\\rurez";
constexpr char kDecoderHostFolder[] = "users/Public/rurez";

// The twelve decoder files, relative to the decoder folder, in the order they are checked.
inline const std::vector<std::string>& DecoderFiles() { return DecoderFileNames(); }

// Writes the twelve decoder files below the Linux folder `root`.
inline void InstallDecoders(const std::string& root) {
    TempWinePrefix::MakeDirs(root + "/Rpl/Codecs");
    for (const std::string& file : DecoderFiles()) {
        TempWinePrefix::WriteFile(root + "/" + file, "decoder " + file);
    }
}

// Every entry below a Linux folder (links not followed) with what it holds: a file's
// content, a link's target, or "<dir>". Used to show that a tree was left untouched. The
// program's own settings folder is left out: every run takes its lock there.
inline void SnapshotInto(const std::string& root, const std::string& below,
                         std::map<std::string, std::string>& out) {
    for (const TempWinePrefix::Entry& entry : TempWinePrefix::List(root + below)) {
        const std::string relative = below + "/" + entry.name;
        const std::string settings = "/AppData/Local/sonvira";
        if (relative.size() >= settings.size() &&
            relative.compare(relative.size() - settings.size(), settings.size(), settings) == 0)
            continue;
        if (entry.kind == TempWinePrefix::Entry::kLink) {
            out[relative] = "-> " + entry.linkTarget;
        } else if (entry.kind == TempWinePrefix::Entry::kFolder) {
            out[relative] = "<dir>";
            SnapshotInto(root, relative, out);
        } else {
            out[relative] = TempWinePrefix::ReadFile(root + relative);
        }
    }
}

inline std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    SnapshotInto(root, "", out);
    return out;
}
