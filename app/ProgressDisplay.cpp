// A maintenance run as the window sees it: the running pages, one label text per item,
// then the outcome: the finished pages and the repair date when the run succeeded, or the
// page by detection and a line that says what went wrong.
#include "MainDlg.h"

#include <atomic>
#include <memory>

#include "Clock.h"
#include "Cp936Text.h"
#include "MainDlgTesting.h"
#include "Operation.h"
#include "RunChannel.h"
#include "RunOutcomeText.h"
#include "Settings.h"

namespace {

// Long enough for each name to be read.
std::atomic<unsigned> progressPauseMs{560};
// Runs whose worker hasn't handed over its end yet, for tests that must outlast them.
std::atomic<int> runsUnderWay{0};

struct LabelRow {
    const wchar_t* label;
    const wchar_t* prefix;
};
// By OperatorType value.
const LabelRow kLabelTable[] = {
    {L"repair-progress", L"正在进行修复：释放"},
    {L"restore-progress", L"正在进行还原：删除"},
};

// The worker's side of a run: hand each item over, then pause so that its name can be read;
// the window has nothing to do with it.
ItemCallback HandOverItems(std::shared_ptr<RunChannel> channel) {
    return [channel](const ItemOutcome& item) {
        channel->PutItem(item);
        if (item.current == item.total) return;  // the last item: the run ends right away
        channel->Pause(progressPauseMs);
        channel->StopHereIfClosed();
    };
}

RunEndCallback HandOverEnd(std::shared_ptr<RunChannel> channel) {
    return [channel](RunReport report) {
        channel->PutEnd(std::move(report));
        --runsUnderWay;
        channel->MarkFinished();
    };
}

}  // namespace

void SetProgressPauseForTesting(unsigned milliseconds) { progressPauseMs = milliseconds; }
int RunsUnderWayForTesting() { return runsUnderWay; }

void CMainDlg::StartRepair() {
    StartRun(STATUS_REPAIRING, PROGRESS_REPAIRING, OPERATOR_REPAIR, &CHelper::RepairWithOutcomes);
}

void CMainDlg::StartRestore() {
    StartRun(STATUS_RESTORING, PROGRESS_RESTORING, OPERATOR_RESTORE, &CHelper::RestoreWithOutcomes);
}

void CMainDlg::StartRun(StatusPage statusPage, ProgressPage progressPage, OperatorType operatorType,
                        EngineOperation operation) {
    // The running pages hold no buttons; a second start while one runs is refused all the same.
    if (run) return;
    SelectPage(L"tab_status", statusPage);
    SelectPage(L"progress", progressPage);
    // The label starts from the layout's text, not from the last line of an earlier run.
    SetLabelText(operatorType, initialLabelText[operatorType]);
    SetLabelColor(operatorType, false);

    run = std::make_shared<RunChannel>(m_hWnd, WM_RUN_ITEM, WM_OPERATION_DONE);
    runType = operatorType;
    ++runsUnderWay;
    if (!StartOperation(*engine, operation, preferredFolder, HandOverItems(run),
                        HandOverEnd(run))) {
        --runsUnderWay;
        run.reset();
        ShowStatus();
        ShowFailure(operatorType,
                    RunNotStartedLine(operatorType == OPERATOR_REPAIR ? RUN_REPAIR : RUN_RESTORE));
    }
}

void CMainDlg::TakeRunEvents() {
    if (!run) return;
    // Hold the channel: the end lets go of the window's own reference.
    const std::shared_ptr<RunChannel> channel = run;
    for (RunEvent& event : channel->TakeAll()) {
        if (!event.end) {
            const std::wstring trouble =
                ItemTroubleLine(runType == OPERATOR_REPAIR ? RUN_REPAIR : RUN_RESTORE, event.item);
            if (trouble.empty() || event.item.current == event.item.total) {
                SetLabelColor(runType, false);
                OnProgress(runType, event.item.current, event.item.total, event.item.name);
            } else {
                SetLabelColor(runType, true);
                SetLabelText(runType, trouble);
            }
        } else {
            run.reset();
            OnRunEnded(runType, event.report);
        }
    }
}

void CMainDlg::OnProgress(OperatorType operatorType, int current, int total, std::string name) {
    // The last item shows nothing: the outcome follows at once.
    if (current == total) return;
    if (operatorType != OPERATOR_REPAIR && operatorType != OPERATOR_RESTORE) return;
    SetLabelText(operatorType, kLabelTable[operatorType].prefix + Cp936ToWide(name));
}

void CMainDlg::OnRunEnded(OperatorType operatorType, const RunReport& report) {
    const DetectionResult detected = DetectInstallation(preferredFolder, payload);
    const RunOutcome outcome = JudgeRun(report, detected);
    if (!outcome.Succeeded()) {
        ShowStatusPage(detected);
        ShowFailure(operatorType, RunFailureLine(report, outcome));
        return;
    }
    if (operatorType == OPERATOR_REPAIR) {
        SelectPage(L"tab_status", STATUS_REPAIRED);
        SelectPage(L"progress", PROGRESS_REPAIRED);
        RecordRepairDate();
    } else {
        SelectPage(L"tab_status", STATUS_RESTORED);
        SelectPage(L"progress", PROGRESS_RESTORED);
    }
}

// The line goes where the run's names went: its own label, on its running page.
void CMainDlg::ShowFailure(OperatorType operatorType, const std::wstring& line) {
    SelectPage(L"progress",
               operatorType == OPERATOR_REPAIR ? PROGRESS_REPAIRING : PROGRESS_RESTORING);
    SetLabelColor(operatorType, true);
    SetLabelText(operatorType, line);
}

void CMainDlg::SetLabelColor(OperatorType operatorType, bool trouble) {
    DrawAsTrouble(m_PaintManager.FindControl(kLabelTable[operatorType].label), trouble,
                  initialLabelColor[operatorType]);
}

void CMainDlg::SetLabelText(OperatorType operatorType, const std::wstring& text) {
    if (CControlUI* label = m_PaintManager.FindControl(kLabelTable[operatorType].label))
        label->SetText(text.c_str());
}

void CMainDlg::RememberProgressLabels() {
    for (int i = 0; i < 2; ++i) {
        if (CControlUI* label = m_PaintManager.FindControl(kLabelTable[i].label)) {
            initialLabelText[i] = label->GetText();
            if (auto* text = dynamic_cast<CLabelUI*>(label))
                initialLabelColor[i] = text->GetTextColor();
        }
    }
}

void RecordRepairDate() {
    WriteTimeSetting("LastUpdate", CurrentTime());
}
