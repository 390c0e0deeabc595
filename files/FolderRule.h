// The rule every change Sonvira makes on disk keeps, on Linux and on Windows alike:
//
//   Sonvira deletes, writes and renames only entries that lie below the folder it works on
//   (the decoder folder; for the settings file, its own folder), reached from that folder
//   without any link, junction or mount point on the way, and only while that folder is
//   itself none of these. It never follows one: a link, junction or mount point inside the
//   folder is removed as itself, never its target, and an entry the system can't show to be
//   what it seems is left alone rather than guessed at.
//
// Every check goes through an entry opened as itself (FILE_FLAG_OPEN_REPARSE_POINT with
// FILE_FLAG_BACKUP_SEMANTICS). On Windows such a handle is the link itself and its
// attributes say so. Under Wine a host symbolic link is opened as its target, and a link to
// a file even lists as a plain file; what gives it away there is the handle's final path,
// which names the target: an entry counts as itself only when its final path is the
// folder's own final path followed by the names that lead to it.
#pragma once

#include <string>

enum EntryKind {
    ENTRY_MISSING = 0,  // nothing by that name (or a folder on the way is missing)
    ENTRY_FILE,         // a file, reached without any link
    ENTRY_FOLDER,       // a folder of its own, reached without any link
    ENTRY_LINK,         // a link, junction or mount point, opened as itself
    ENTRY_HIDDEN_LINK,  // an entry whose handle leads elsewhere: a link the system shows as
                        // its target (Wine), or one on the way
    ENTRY_UNKNOWN,      // can't be opened or judged (access denied, a name that can't be used)
};

// What `path` stands as, its last name judged against the folder that holds it (whatever
// leads to that folder).
EntryKind InspectEntry(const std::string& path);

// One folder Sonvira works in, checked when made: a folder of its own, not a link, junction
// or mount point, nor a file.
class FolderRule {
public:
    explicit FolderRule(std::string folder);

    // Whether the folder stood as a folder of its own when checked.
    bool Usable() const { return usable_; }
    const std::string& Folder() const { return folder_; }

    // What `path`, which lies below the folder (its name, a separator, then names), stands as;
    // ENTRY_UNKNOWN for a path that doesn't start with the folder or when it isn't usable.
    EntryKind Inspect(const std::string& path) const;
    // Removes the entry at `path` below the folder: a file, an empty folder, or a link,
    // junction or mount point as itself. Under Wine a link to a file that lists as a file is
    // first replaced by an empty file of its own (a rename onto the link's name, which never
    // touches the target), then removed; a link to a folder there can't be removed without
    // reaching its target, and stays. True only when the entry is gone afterwards.
    bool Delete(const std::string& path) const;

private:
    std::string folder_;     // as given, without trailing separators
    std::string final_;      // its final path, when usable
    bool usable_ = false;
};

// Whether `path` stands as a folder of its own (InspectEntry gives ENTRY_FOLDER).
bool IsPlainFolder(const std::string& path);
// Whether `path` stands as a link, junction or mount point, shown as one or not.
bool IsLinkInPlace(const std::string& path);
