#include "RepairTransaction.h"

#include <set>

#include "DecoderFiles.h"
#include "FolderContainment.h"
#include "FolderRule.h"
#include "FolderTree.h"
#include "TempFiles.h"
#include "windows.h"

const char kCommitJournalName[] = "~svcommit.tmp";

namespace {

const char kJournalHeader[] = "sonvira commit 1\n";
CommitStepHook commitStepHook = nullptr;

void Step(int& step) {
    if (commitStepHook) commitStepHook(step);
    ++step;
}
// Far more than a journal of any payload; a bigger file is no journal of ours.
const DWORD kMaxJournalSize = 4u << 20;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder part of a path, up to and with its last separator.
std::string FolderOf(const std::string& path) {
    size_t split = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (IsSeparator(path[i])) {
            split = i + 1;
        }
    }
    return path.substr(0, split);
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

std::string WithSeparator(const std::string& folder) {
    if (!folder.empty() && IsSeparator(folder.back())) return folder;
    return folder + "\\";
}

std::string WithoutSeparator(std::string folder) {
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    return folder;
}

bool WriteAndFlush(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && FlushFileBuffers(file);
}

bool ReadWhole(const std::string& path, std::string* text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    text->clear();
    char buffer[16384];
    DWORD count = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &count, nullptr) != FALSE) && count > 0) {
        text->append(buffer, count);
        if (text->size() > kMaxJournalSize) {
            ok = false;
            break;
        }
    }
    CloseHandle(file);
    return ok;
}

// One line of the journal: the staged file's name, the moved-aside old file's name (empty
// when there was none), both in the folder of the final place, and that place relative to
// the decoder folder.
struct JournalLine {
    std::string temp, backup, relative;
};

bool ParseJournal(const std::string& folder, const std::string& text,
                  std::vector<JournalLine>* lines) {
    const std::string header = kJournalHeader;
    if (text.compare(0, header.size(), header) != 0) return false;
    size_t at = header.size();
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;  // cut short: not a journal we wrote
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) return false;
        JournalLine parsed{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                           line.substr(tab2 + 1)};
        // Only our own temporary names beside a place below the folder: the journal is a file
        // in a folder others can write to, and never leads a rename anywhere else.
        if (!IsTempName(parsed.temp.c_str())) return false;
        if (!parsed.backup.empty() && !IsTempName(parsed.backup.c_str())) return false;
        // A relative path of plain names: no drive, no stream, nothing from the root.
        if (parsed.relative.empty() || IsSeparator(parsed.relative[0]) ||
            parsed.relative.find(':') != std::string::npos)
            return false;
        const std::string final_ = folder + parsed.relative;
        if (!LiesBelowFolder(folder, final_) || !FitsPathBuffer(final_) ||
            !FitsPathBuffer(FolderOf(final_) + parsed.temp))
            return false;
        lines->push_back(parsed);
    }
    return true;
}

// Puts one entry back as it was before the commit, from what is on disk: the old file, if
// it was moved aside, back in its place; a new file that had no old one removed.
bool PutBack(const FolderRule& rule, const std::string& temp, const std::string& backup,
             const std::string& final_) {
    bool ok = true;
    if (!backup.empty()) {
        if (Exists(backup))
            ok = MoveFileExA(backup.c_str(), final_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    } else if (!Exists(temp) && Exists(final_)) {
        ok = rule.Delete(final_);
    }
    if (Exists(temp)) rule.Delete(temp);
    return ok;
}

// Takes the journal away, on disk before it returns: the moment a commit is done (or, in
// recovery, undone).
bool RemoveJournal(const FolderRule& rule, const std::string& journal, uint32_t& counter) {
    char moved[ARCHIVE_PATH_SIZE];
    if (!MoveToTempBeside(counter, journal.c_str(), FolderOf(journal).c_str(), true, moved))
        return false;
    rule.Delete(moved);
    return true;
}

}  // namespace

RepairTransaction::RepairTransaction(std::string folder) : folder_(WithSeparator(folder)) {}

RepairTransaction::~RepairTransaction() {
    if (!finished_) Abandon();
}

void RepairTransaction::NoteFoldersFor(const std::string& storedName) {
    std::vector<std::string> chain = {WithoutSeparator(folder_)};
    const std::string relative = StoredNameToRelativePath(storedName);
    const bool folderEntry = !storedName.empty() && storedName.back() == '/';
    const std::string below = folderEntry ? relative : WithoutSeparator(FolderOf(relative));
    for (size_t i = 0; i <= below.size(); ++i) {
        if (i == below.size() || below[i] == '\\') {
            if (i > 0) chain.push_back(folder_ + below.substr(0, i));
        }
    }
    for (const std::string& path : chain) {
        bool noted = false;
        for (const std::string& made : madeFolders_) noted = noted || made == path;
        if (!noted && !Exists(path)) madeFolders_.push_back(path);
    }
}

void RepairTransaction::Add(const StagedItem& staged, int itemIndex) {
    entries_.push_back(Entry{staged.tempPath, staged.finalPath, std::string(), itemIndex});
}

bool RepairTransaction::WriteJournal(const std::vector<Entry>& entries) {
    std::string text = kJournalHeader;
    for (const Entry& entry : entries) {
        text += NameOf(entry.temp) + "\t" + NameOf(entry.backup) + "\t" +
                entry.final_.substr(folder_.size()) + "\n";
    }
    // Written whole under a temporary name, then given its name: a journal is there complete
    // or not at all, and on disk (with its folder) before any file moves.
    char temp[ARCHIVE_PATH_SIZE];
    HANDLE file = CreateTempBeside(counter_, folder_.c_str(), FILE_ATTRIBUTE_NORMAL, temp);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteAndFlush(file, text);
    CloseHandle(file);
    const std::string journal = folder_ + kCommitJournalName;
    if (!written || !MoveFileExA(temp, journal.c_str(), MOVEFILE_WRITE_THROUGH)) {
        FolderRule(WithoutSeparator(folder_)).Delete(temp);
        return false;
    }
    return true;
}

bool RepairTransaction::Commit(int* failedItem) {
    *failedItem = -1;
    // Nothing moves in a folder that has become a link, junction or mount point meanwhile,
    // nor in one below it that has.
    const FolderRule rule(WithoutSeparator(folder_));
    for (const Entry& entry : entries_) {
        const std::string place = WithoutSeparator(FolderOf(entry.final_));
        if (!rule.Usable() || (place != rule.Folder() && rule.Inspect(place) != ENTRY_FOLDER)) {
            *failedItem = entry.itemIndex;
            Abandon();
            return false;
        }
    }
    finished_ = true;
    // Each old file's temporary name, chosen before anything moves so the journal holds it.
    std::set<std::string> taken;
    for (Entry& entry : entries_) {
        if (entry.final_.compare(0, folder_.size(), folder_) != 0) {
            Abandon();
            return false;
        }
        if (!Exists(entry.final_)) continue;
        const std::string folder = FolderOf(entry.final_);
        for (int attempt = 0; attempt < 64 && entry.backup.empty(); ++attempt) {
            char name[32];
            snprintf(name, sizeof name, "~sv%08x.tmp", static_cast<unsigned>(counter_++));
            const std::string candidate = folder + name;
            if (!Exists(candidate) && taken.insert(candidate).second) entry.backup = candidate;
        }
        if (entry.backup.empty()) {
            *failedItem = entry.itemIndex;
            Abandon();
            return false;
        }
    }
    int step = 0;
    Step(step);
    if (!WriteJournal(entries_)) {
        Abandon();
        return false;
    }

    // The last move into each folder writes through, which puts that folder's earlier moves
    // on disk with it.
    std::vector<bool> lastInFolder(entries_.size(), false);
    std::set<std::string> seen;
    for (size_t i = entries_.size(); i-- > 0;)
        lastInFolder[i] = seen.insert(FolderOf(entries_[i].final_)).second;

    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (!entry.backup.empty()) Step(step);
        bool moved = entry.backup.empty() ||
                     MoveFileExA(entry.final_.c_str(), entry.backup.c_str(), 0) != FALSE;
        if (moved) {
            Step(step);
            const DWORD flags =
                MOVEFILE_REPLACE_EXISTING | (lastInFolder[i] ? MOVEFILE_WRITE_THROUGH : 0);
            moved = MoveFileExA(entry.temp.c_str(), entry.final_.c_str(), flags) != FALSE;
        }
        if (!moved) {
            *failedItem = entry.itemIndex;
            RollBack(i + 1);
            return false;
        }
    }
    // Done once the journal is gone; until then a kill is undone by the next run.
    Step(step);
    if (!RemoveJournal(rule, folder_ + kCommitJournalName, counter_)) {
        RollBack(entries_.size());
        return false;
    }
    Step(step);
    for (const Entry& entry : entries_) {
        if (!entry.backup.empty()) rule.Delete(entry.backup);
    }
    return true;
}

void RepairTransaction::RollBack(size_t done) {
    const FolderRule rule(WithoutSeparator(folder_));
    bool ok = true;
    for (size_t i = done; i-- > 0;)
        ok = PutBack(rule, entries_[i].temp, entries_[i].backup, entries_[i].final_) && ok;
    for (size_t i = done; i < entries_.size(); ++i) rule.Delete(entries_[i].temp);
    // The journal goes only once everything is back; otherwise the next run finishes the job.
    if (ok && RemoveJournal(rule, folder_ + kCommitJournalName, counter_)) RemoveMadeFolders();
}

void RepairTransaction::Abandon() {
    finished_ = true;
    const FolderRule rule(WithoutSeparator(folder_));
    for (const Entry& entry : entries_) rule.Delete(entry.temp);
    entries_.clear();
    RemoveMadeFolders();
}

void RepairTransaction::RemoveMadeFolders() {
    // Innermost first; a folder that holds anything now (made meanwhile by someone else)
    // stays. The decoder folder itself, made by this run, goes as a folder below its parent.
    for (size_t i = madeFolders_.size(); i-- > 0;) {
        const std::string& made = madeFolders_[i];
        if (made == WithoutSeparator(folder_)) {
            if (IsPlainFolder(made)) RemoveDirectoryA(made.c_str());
        } else {
            FolderRule(WithoutSeparator(folder_)).Delete(made);
        }
    }
    madeFolders_.clear();
}

void SetCommitStepHookForTesting(CommitStepHook hook) { commitStepHook = hook; }

void RecoverInterruptedRepair(const std::string& folder,
                              const std::vector<std::string>& storedNames) {
    const std::string root = WithSeparator(folder);
    const std::string journal = root + kCommitJournalName;
    const FolderRule rule(WithoutSeparator(folder));
    if (!rule.Usable()) return;  // no folder of its own: nothing of ours can be in it
    const DWORD attributes = GetFileAttributesA(journal.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        std::string text;
        std::vector<JournalLine> lines;
        if (ReadWhole(journal, &text) && ParseJournal(root, text, &lines)) {
            bool ok = true;
            for (size_t i = lines.size(); i-- > 0;) {
                const std::string final_ = root + lines[i].relative;
                const std::string place = FolderOf(final_);
                // Only in a folder of its own below the decoder folder, never through a link.
                // (A folder that has gone since holds nothing to put back.)
                const std::string holder = WithoutSeparator(place);
                const EntryKind kind =
                    holder == rule.Folder() ? ENTRY_FOLDER : rule.Inspect(holder);
                if (kind == ENTRY_MISSING) continue;
                if (kind != ENTRY_FOLDER) {
                    ok = false;
                    continue;
                }
                ok = PutBack(rule, place + lines[i].temp,
                             lines[i].backup.empty() ? std::string() : place + lines[i].backup,
                             final_) &&
                     ok;
            }
            uint32_t counter = 0xC0000000u;
            if (ok) RemoveJournal(rule, journal, counter);
        } else {
            rule.Delete(journal);
        }
    }

    std::set<std::string> swept;
    std::vector<std::string> folders = {root};
    for (const std::string& name : storedNames) {
        const std::string relative = StoredNameToRelativePath(name);
        const bool folderEntry = !name.empty() && name.back() == '/';
        folders.push_back(folderEntry ? root + relative + "\\" : FolderOf(root + relative));
    }
    for (const std::string& place : folders) {
        if (swept.insert(place).second && FitsPathBuffer(place))
            RemoveLeftoverTemps(rule, place.c_str());
    }
}
