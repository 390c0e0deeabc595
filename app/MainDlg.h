// The program's only window: status pages, click dispatch, maintenance runs and their
// progress, and the day count since the last repair.
#pragma once

#include <memory>
#include <string>

#include "windows.h"
#include "UIlib.h"
#include "Helper.h"
#include "Operation.h"

class RunLink;

// Posted to the window when a run has reported its last item.
constexpr UINT WM_OPERATION_DONE = WM_USER + 0x100;

class CMainDlg : public WindowImplBase {
public:
    // The kind of operation a progress call belongs to; picks the label and its prefix.
    enum OperatorType { OPERATOR_REPAIR = 0, OPERATOR_RESTORE = 1 };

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
    // Receives one progress call of a run, on the run's worker thread.
    void OnProgress(OperatorType operatorType, int current, int total, std::string name);

    void ShowDaysSinceRepair();

    const std::string& PreferredFolder() const { return preferredFolder; }

private:
    void StartRun(int statusPage, int progressPage, OperatorType operatorType,
                  EngineOperation operation);
    void SelectPage(LPCWSTR tabName, int page);
    // Keeps the layout's texts of the progress labels, for StartRun to put back.
    void RememberProgressLabels();
    void ShowProgressText(int operatorType, const std::wstring& text);
    void OnRunEnded(bool finished);

    std::string preferredFolder;
    CHelper* engine;
    // What the workers reach of this window; closed when the window goes away.
    std::shared_ptr<RunLink> link;
    // The layout's own texts of the two progress labels, shown again when a run starts.
    std::wstring initialLabelText[2];
};

// Stores the current time as the date of the last repair.
void RecordRepairDate();
