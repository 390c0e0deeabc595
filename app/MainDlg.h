// The program's only window: status pages, click dispatch, maintenance runs and their
// outcome, and the day count since the last repair.
#pragma once

#include <memory>
#include <string>

#include "windows.h"
#include "UIlib.h"
#include "Detection.h"
#include "Helper.h"
#include "Operation.h"
#include "Payload.h"

class RunChannel;

// Posted to the window when a run's end (its report) is waiting in its channel.
constexpr UINT WM_OPERATION_DONE = WM_USER + 0x100;

class CMainDlg : public WindowImplBase {
public:
    // The kind of operation a run is; picks the label and its prefix.
    enum OperatorType { OPERATOR_REPAIR = 0, OPERATOR_RESTORE = 1 };

    // The pages of "tab_status", in layout order.
    enum StatusPage {
        STATUS_START = 0,       // "repairbtn", before anything is known
        STATUS_COMPLETE = 1,    // found and complete: "restorebtn"
        STATUS_INCOMPLETE = 2,  // found, not complete: "reinstallbtn"
        STATUS_NOT_FOUND = 3,   // "repairbtn"
        STATUS_REPAIRING = 4,
        STATUS_REPAIRED = 5,  // "rerestorebtn"
        STATUS_RESTORING = 6,
        STATUS_RESTORED = 7,  // "rerepairbtn"
    };
    // The pages of "progress", in layout order.
    enum ProgressPage {
        PROGRESS_DAY_COUNT = 0,
        PROGRESS_REPAIRING = 1,  // label "repair-progress"
        PROGRESS_REPAIRED = 2,   // "修复完成"
        PROGRESS_RESTORING = 3,  // label "restore-progress"
        PROGRESS_RESTORED = 4,   // "还原完成"
    };

    CMainDlg();

    LPCWSTR GetWindowClassName() const override;
    ~CMainDlg() override;
    void InitWindow() override;
    std::wstring GetLayoutSource() override;
    UILayoutKind GetLayoutKind() const override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void Notify(TNotifyUI& msg) override;

    void ShowStatus();
    void OpenHelpPage();
    void OpenHomePage();
    void OpenSupportPage();

    void StartRepair();
    void StartRestore();
    // UI thread: one item of the running run, as its worker reported it. Every item but
    // the last puts its name into the run's label.
    void OnProgress(OperatorType operatorType, int current, int total, std::string name);

    void ShowDaysSinceRepair();

    const std::string& PreferredFolder() const { return preferredFolder; }

private:
    void StartRun(StatusPage statusPage, ProgressPage progressPage, OperatorType operatorType,
                  EngineOperation operation);
    // UI thread: takes what the running run's worker has queued, in order.
    void TakeRunEvents();
    // UI thread: the run has ended; decides the pages, the line and the settings write.
    void OnRunEnded(OperatorType operatorType, const RunReport& report);
    void ShowFailure(OperatorType operatorType, const std::wstring& line);
    void ShowStatusPage(const DetectionResult& detected);
    // Selecting a page of "tab_status" also says on the status circle what a press does.
    void SelectPage(LPCWSTR tabName, int page);
    void UpdateStatusToolTip();
    void SetLabelText(OperatorType operatorType, const std::wstring& text);
    // The label's colour: the layout's own, or the one that says something went wrong.
    void SetLabelColor(OperatorType operatorType, bool trouble);
    // Keeps the layout's texts of the progress labels, for StartRun to put back.
    void RememberProgressLabels();
    // What screen readers call the controls that show no words of their own (ReaderNames.cpp).
    void NameControlsForReaders();

    std::string preferredFolder;
    // The window's engine; each run gets a copy of it, never this pointer.
    CHelper* engine;
    // The payload's records, read once: what detection judges the decoder files by.
    PayloadManifest payload;
    // The run under way and its kind; null when none is.
    std::shared_ptr<RunChannel> run;
    OperatorType runType = OPERATOR_REPAIR;
    // The layout's own texts of the two progress labels, shown again when a run starts.
    std::wstring initialLabelText[2];
    DWORD initialLabelColor[2] = {0xFFFFFFFF, 0xFFFFFFFF};
};

// Stores the current time as the date of the last repair.
void RecordRepairDate();

// The status circle's tooltip on "tab_status" page `page`: what a press does (and, where it
// offers a repair, which decoder files are missing or damaged), then the folder.
std::wstring StatusCircleToolTip(int page, const std::string& folder,
                                 const PayloadManifest& payload);
