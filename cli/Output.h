// Showing a command's outcome: lines for a pipe or a file, a progress bar on a terminal,
// or one JSON object.
#pragma once

#include <memory>

#include "JsonReply.h"
#include "Views.h"

enum class OutputForm { kLines, kBar, kJson };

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
// "failed").
std::unique_ptr<RunDisplay> MakeRunDisplay(OutputForm form, const char* doneWord,
                                           const char* failedWord);
