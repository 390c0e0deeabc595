// Showing a command's outcome: lines for a pipe or a file, a progress bar on a terminal,
// or one JSON object.
#pragma once

#include <memory>

#include "JsonReply.h"
#include "Views.h"

enum class OutputForm { kLines, kBar, kJson };

// What a build of placeholder decoders says of itself, in status and --version.
inline constexpr char kPlaceholderBuildNote[] =
    "this build carries placeholder decoder files, not real decoders: a repair installs "
    "placeholders, and keeps any other file it finds";

// kJson when asked for, else kBar on a terminal and kLines elsewhere.
OutputForm ChooseOutputForm(bool json);

void ShowStatus(const StatusView& status, OutputForm form);
// A status in one word ("complete", "incomplete", "not found"), and as the fields of its JSON
// object.
const char* StatusWord(const StatusView& status);
Json StatusFields(const StatusView& status);

// A command that couldn't start: one line on standard error and, with --json, the failure's
// object (with the prefix, or null on Windows) on standard output.
void ShowFailure(const std::string& message, OutputForm form, const std::string& prefix);

// Shows a run as it goes: each item when it is handled, then the end.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    virtual void Item(int current, int total, const ItemView& item) = 0;
    virtual void Finish(const RunView& outcome) = 0;
};

// doneWord and failedWord name an item's result in the lines and the JSON ("written",
// "failed"; "kept" names an item left as it was). With itemsAtEnd the item lines wait for
// the run's end, after the cause of a failure: a repair's items are final only then.
std::unique_ptr<RunDisplay> MakeRunDisplay(OutputForm form, const char* doneWord,
                                           const char* failedWord, bool itemsAtEnd);
