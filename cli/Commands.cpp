// Each command checks drive C: first: on a missing or foreign prefix it says so and ends
// with 1, having touched nothing. A repair and a restore run on this thread with no pause
// between items; a repair that succeeded records its time as the window's does.
#include "Commands.h"

#include "CodecFolder.h"
#include "Console.h"
#include "Detection.h"
#include "ExitCodes.h"
#include "FinishedRun.h"
#include "Helper.h"
#include "ItemName.h"
#include "Output.h"
#include "PrefixCheck.h"
#include "Settings.h"
#include "WideUtf8.h"
#include "wine_prefix.h"

namespace {

// Both callers come here after a check has ended with VERDICT_NO_DRIVE_C. The folder's state is
// read afresh at this point, so the advice fits what is on disk when the message is made.
std::string NoPrefixMessage(const std::string& prefix) {
    if (prefix.empty()) return "drive C: is not there";  // Windows: no prefix to name
    switch (DriveCPrefixFolderState()) {
        case PREFIX_FOLDER_NOT_WINE:
            // Someone's folder, not a prefix: wineboot would turn it into one.
            return prefix +
                   " is not a Wine prefix (it holds neither drive_c nor system.reg); "
                   "name the folder that holds drive_c with --prefix";
        case PREFIX_FOLDER_INCOMPLETE:
            return "the Wine prefix " + prefix +
                   " has no drive_c folder; running wineboot on it makes one";
        // Every state without a case of its own lands here, so a new state that needs other advice
        // must get a case above.
        default:
            return "there is no Wine prefix at " + prefix + "; make one with 'WINEPREFIX=\"" +
                   prefix + "\" wineboot', or name another with --prefix";
    }
}

std::string ForeignPrefixMessage(const std::string& prefix) {
    return "the Wine prefix " + prefix +
           " belongs to another user; Sonvira works only on prefixes of its own user";
}

// Why the folder's drive can't be used, or an empty text when it can.
std::string DriveProblem(const std::string& folder, std::string* prefix) {
    // The check also supplies the prefix path through its second argument, and both messages below
    // are built from it, so the call has to come first.
    switch (CheckDriveC(folder, prefix)) {
        case VERDICT_NO_DRIVE_C:
            return NoPrefixMessage(*prefix);
        case VERDICT_PREFIX_NOT_MINE:
            return ForeignPrefixMessage(*prefix);
        // Any verdict other than the two above counts as a usable drive. A new verdict that should
        // stop a command needs its own case, or the command goes on.
        default:
            return std::string();
    }
}

// False, with the failure shown, when the folder's drive can't be used.
bool DriveUsable(const std::string& folder, OutputForm form, std::string* prefix) {
    // On failure the message is already out, on standard error and with JSON also as the reply, so
    // a caller only has to return its exit code.
    const std::string problem = DriveProblem(folder, prefix);
    if (problem.empty()) return true;
    ShowFailure(problem, form, *prefix);
    return false;
}

// These words go out unchanged in the status lines and as the values of "files" in JSON, so
// scripts may depend on them. The lines pad them to 9 columns, which leaves two spaces after the
// longest, "missing" and "damaged".
const char* StateWord(DecoderState state) {
    switch (state) {
        case DECODER_OK:
            return "ok";
        case DECODER_MISSING:
            return "missing";
        default:
            return "damaged";
    }
}

// Gives the text that follows the item's name and a colon in a line, or stands as its "error" in
// JSON. A finished item has none; a result not listed reads as a failed write.
const char* ItemProblem(ItemResult result) {
    switch (result) {
        case ITEM_DONE:
            return "";
        case ITEM_DISK_FULL:
            return "the disk is full";
        case ITEM_BAD_ENTRY:
            return "its entry in the archive is damaged";
        case ITEM_NOT_DELETED:
            return "it could not be removed";
        case ITEM_KEPT:
            return "it is not one of this build's placeholders (a real decoder?), so it stays";
        case ITEM_UNDONE:
            return "not written: the repair failed, so the file stays as it was";
        case ITEM_NOT_WRITTEN:
        default:
            return "it could not be written";
    }
}

// Builds the run's closing sentence from the verdict. It goes to standard output when the run
// succeeded and to standard error when not, and is the "message" in JSON either way, so it must
// make sense without the item lines.
std::string RunMessage(const RunReport& report, const RunOutcome& outcome) {
    const bool repair = report.kind == RUN_REPAIR;
    const std::string failed = repair ? "repair failed: " : "restore failed: ";
    // A negative index means that no single item caused the failure. Any other value must be a
    // valid position in report.items, as it isn't checked against the size.
    const ItemOutcome* failedItem =
        outcome.failedItem >= 0 ? &report.items[outcome.failedItem] : nullptr;
    const std::string count = std::to_string(report.items.size());
    const std::string folder = AnsiToUtf8(report.folder);
    switch (outcome.verdict) {
        case VERDICT_SUCCEEDED:
            if (repair) return "repaired " + folder + ": " + count + " items written";
            // Restoring an empty folder is a success with its own wording, so nobody reads "0
            // items removed".
            if (report.items.empty()) return "restored " + folder + ": it was empty";
            return "restored " + folder + ": " + count + " items removed";
        case VERDICT_NO_DRIVE_C:
            return NoPrefixMessage(report.prefixHostPath);
        case VERDICT_PREFIX_NOT_MINE:
            return ForeignPrefixMessage(report.prefixHostPath);
        case VERDICT_NO_PAYLOAD:
            return failed + "the decoder archive this program carries is missing or damaged";
        case VERDICT_FOLDER_UNUSABLE:
            return failed + (repair ? "cannot make the folder " : "cannot use the folder ") +
                   folder;
        case VERDICT_NO_FOLDER:
            return failed + "there is no folder " + folder;
        case VERDICT_ITEM_FAILED:
            return failed +
                   (failedItem && failedItem->result == ITEM_BAD_ENTRY ? "cannot unpack "
                                                                       : "cannot write ") +
                   (failedItem ? ItemName(failedItem->name) : std::string());
        case VERDICT_DISK_FULL:
            return failed + "the disk is full";
        case VERDICT_NOT_COMPLETE:
            return failed + "the decoders are still incomplete afterwards";
        // Counts what stayed behind rather than naming it; the names come from the item views,
        // each with its own problem text.
        case VERDICT_LEFT_BEHIND:
            return "restore incomplete: " + std::to_string(outcome.leftCount) +
                   " items could not be removed from " + folder;
        case VERDICT_LOCKED:
            return failed +
                   "another repair or restore is running on this decoder folder; try again "
                   "once it has ended, or wait for it with --wait";
        case VERDICT_LOCK_UNAVAILABLE:
            // The lock lives beside the settings file, in the user's own folder of drive C:.
            if (report.lockPath.empty())
                return failed +
                       "cannot take the lock that keeps other runs out of the decoder folder: "
                       "the user's local application data folder (AppData\\Local) can't be "
                       "found";
            return failed + "cannot take the lock " + AnsiToUtf8(report.lockPath) +
                   " that keeps other runs out of the decoder folder";
        case VERDICT_KEPT:
            return "repair incomplete: this build carries placeholder decoders, and kept " +
                   std::to_string(outcome.keptCount) +
                   (outcome.keptCount == 1 ? " file" : " files") +
                   " that are not its placeholders (real decoders, likely) in " + folder;
        case VERDICT_ABANDONED:
            return failed + "it was given up";
    }
    return failed;
}

// Both a file kept on purpose and one left alone after a failed repair are marked kept, so they
// show as "kept" rather than "failed". They still aren't done, so the reason follows: "kept",
// padding to 12 columns, "Rpl/Codecs/cook.dll: not written: ...".
ItemView ViewOf(const ItemOutcome& item) {
    ItemView view{ItemName(item.name), item.result == ITEM_DONE, ItemProblem(item.result)};
    view.kept = item.result == ITEM_KEPT || item.result == ITEM_UNDONE;
    return view;
}

// Only EXIT_FAILED is shown as a failure. An incomplete or absent decoder folder is a valid
// answer: it is printed as a status, and the exit code, 3 or 4, tells them apart.
int Status(const std::string& folder, OutputForm form) {
    StatusView view;
    std::string problem;
    const int code = CollectStatus(folder, &view, &problem);
    if (code == EXIT_FAILED) {
        ShowFailure(problem, form, view.prefix);
        return code;
    }
    ShowStatus(view, form);
    return code;
}

int Run(HMODULE module, bool repair, const std::string& folder, OutputForm form, bool wait) {
    std::string prefix;
    // The check stands before the display and the engine are made, so a drive that can't be used
    // yields one failure message and no run output.
    if (!DriveUsable(folder, form, &prefix)) return EXIT_FAILED;
    std::unique_ptr<RunDisplay> display = repair ? MakeRunDisplay(form, "written", "failed", true)
                                                 : MakeRunDisplay(form, "removed", "left", false);
    CHelper engine(module);
    engine.waitForOtherRun = wait;
    // The display is captured by reference and must outlive the run. These calls show progress;
    // the closing list is built separately from the finished report below.
    auto onItem = [&display](const ItemOutcome& item) {
        display->Item(item.current, item.total, ViewOf(item));
    };
    // The engine method is picked by member pointer, so repair and restore share the same progress
    // and reporting path.
    const FinishedRun run =
        RunToEnd(engine, repair ? &CHelper::RepairWithOutcomes : &CHelper::RestoreWithOutcomes,
                 folder, onItem, OwnPayloadManifest());
    const RunReport& report = run.report;
    const RunOutcome& outcome = run.outcome;
    // The date is part of what a repair leaves, but not of whether it worked: one that
    // can't be recorded is said, and the repair still counts.
    std::string dateProblem;
    if (repair && outcome.Succeeded() && !RecordRepairDate())
        dateProblem =
            "the decoders were repaired, but the date of the repair could not be "
            "recorded in " +
            AnsiToUtf8(GetSettingsFilePath());

    RunView view;
    view.prefix = report.prefixHostPath;
    // A report may come back without a folder; the one asked for then takes its place, so the
    // output still names a folder.
    view.folder = AnsiToUtf8(report.folder.empty() ? folder : report.folder);
    view.ok = outcome.Succeeded();
    view.message = RunMessage(report, outcome);
    for (const ItemOutcome& item : report.items) view.items.push_back(ViewOf(item));
    display->Finish(view);
    // Said after Finish, so it follows the run's own result. It goes to standard error, which
    // leaves a JSON reply on standard output a single object.
    if (!dateProblem.empty()) SayError(dateProblem);
    return view.ok ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace

// Fills the view without printing anything. When the drive can't be used it returns early, with
// only the prefix set in the view.
int CollectStatus(const std::string& folder, StatusView* view, std::string* problem) {
    *problem = DriveProblem(folder, &view->prefix);
    if (!problem->empty()) return EXIT_FAILED;
    const DetectionReport report = DetectInstallationReport(folder, OwnPayloadManifest());
    // Detection may report a folder of its own when it finds one; otherwise the status names the
    // folder that was searched.
    view->folder = AnsiToUtf8(report.result.found ? report.folder : folder);
    view->found = report.result.found;
    view->complete = report.result.complete;
    for (const DecoderCheck& check : report.decoders)
        view->files.push_back(FileView{ItemName(check.file), StateWord(check.state)});
    // A time of 0 stands for no recorded repair: it shows as "none recorded" in lines and as null
    // in JSON.
    view->lastRepair = ReadLastRepairTime();
    view->placeholderPayload = OwnPayloadManifest().placeholder;
    // Absence is tested before completeness, so a missing folder gives 4 and never 3.
    if (!view->found) return EXIT_NOT_FOUND;
    return view->complete ? EXIT_DONE : EXIT_INCOMPLETE;
}

// Folder and output form are settled once, before the command starts. JSON wins over the terminal
// check, and wait has no effect on a status.
int RunCommand(HMODULE module, FolderCommand command, bool json, bool wait) {
    const std::string folder = ChooseCodecFolder();
    const OutputForm form = ChooseOutputForm(json);
    switch (command) {
        case COMMAND_STATUS:
            return Status(folder, form);
        case COMMAND_REPAIR:
            return Run(module, true, folder, form, wait);
        case COMMAND_RESTORE:
            return Run(module, false, folder, form, wait);
    }
    return EXIT_FAILED;
}
