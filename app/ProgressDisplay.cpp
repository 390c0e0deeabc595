// A maintenance run as the window sees it: the running pages, one label text per item,
// the finished pages, and the repair date.
#include "MainDlg.h"

#include <atomic>
#include <ctime>
#include <memory>

#include <boost/bind/bind.hpp>

#include "Cp936Text.h"
#include "MainDlgTesting.h"
#include "Operation.h"
#include "RunLink.h"
#include "Settings.h"

namespace {

// Long enough for each name to be read.
std::atomic<unsigned> progressPauseMs{560};
// Runs whose callback still exists somewhere, for tests that must outlast every worker.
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

// One run's end of the link. Every copy of the run's callback shares it; when the last copy
// goes (the operation has returned and its thread is ending, or the thread never started),
// the window learns whether the run reached its last call, so a run that reported nothing
// doesn't leave the window on a running page.
class RunTicket {
public:
    RunTicket(std::shared_ptr<RunLink> link, CMainDlg::OperatorType operatorType)
        : link_(std::move(link)), operatorType_(operatorType) {
        ++runsUnderWay;
    }
    RunTicket(const RunTicket&) = delete;
    RunTicket& operator=(const RunTicket&) = delete;
    ~RunTicket() {
        link_->Post(WM_RUN_ENDED, finished_ ? 1 : 0, 0);
        --runsUnderWay;
    }

    void Report(int current, int total, std::string name) {
        if (current == total) finished_ = true;
        link_->Relay(operatorType_, current, total, std::move(name));
    }

private:
    std::shared_ptr<RunLink> link_;
    const CMainDlg::OperatorType operatorType_;
    bool finished_ = false;  // only the run's worker writes it
};

}  // namespace

void SetProgressPauseForTesting(unsigned milliseconds) { progressPauseMs = milliseconds; }
int RunsUnderWayForTesting() { return runsUnderWay; }

void CMainDlg::StartRepair() { StartRun(4, 1, OPERATOR_REPAIR, &CHelper::RepairWithOutcomes); }

void CMainDlg::StartRestore() { StartRun(6, 3, OPERATOR_RESTORE, &CHelper::RestoreWithOutcomes); }

void CMainDlg::StartRun(int statusPage, int progressPage, OperatorType operatorType,
                        EngineOperation operation) {
    SelectPage(L"tab_status", statusPage);
    SelectPage(L"progress", progressPage);
    // The label starts from the layout's text, not from the last name of an earlier run.
    if (CControlUI* label = m_PaintManager.FindControl(kLabelTable[operatorType].label))
        label->SetText(initialLabelText[operatorType].c_str());

    using namespace boost::placeholders;
    auto ticket = std::make_shared<RunTicket>(link, operatorType);
    ItemCallback progress = [ticket](const ItemOutcome& item) {
        ticket->Report(item.current, item.total, item.name);
    };
    ticket.reset();
    // When no thread can be made, the callback's last copy goes right here and the window
    // goes back to the status page through the run's end message.
    StartOperation(*engine, operation, preferredFolder, progress, RunEndCallback());
}

void CMainDlg::OnProgress(OperatorType operatorType, int current, int total, std::string name) {
    if (current == total) {
        link->Post(WM_OPERATION_DONE, 0, 0);
        if (operatorType == OPERATOR_REPAIR) RecordRepairDate();
        return;
    }
    if (operatorType == OPERATOR_REPAIR || operatorType == OPERATOR_RESTORE) {
        std::wstring text = kLabelTable[operatorType].prefix;
        text += Cp936ToWide(name);
        // The UI thread sets the label; the worker never touches a control.
        link->PostText(operatorType, std::move(text));
    }
    link->Pause(progressPauseMs);
}

void CMainDlg::RememberProgressLabels() {
    for (int i = 0; i < 2; ++i) {
        if (CControlUI* label = m_PaintManager.FindControl(kLabelTable[i].label))
            initialLabelText[i] = label->GetText();
    }
}

void CMainDlg::ShowProgressText(int operatorType, const std::wstring& text) {
    if (operatorType != OPERATOR_REPAIR && operatorType != OPERATOR_RESTORE) return;
    if (CControlUI* label = m_PaintManager.FindControl(kLabelTable[operatorType].label))
        label->SetText(text.c_str());
}

void CMainDlg::OnRunEnded(bool finished) {
    if (finished) return;  // its WM_OPERATION_DONE has moved the pages on
    ShowStatus();
    SelectPage(L"progress", 0);
}

void RecordRepairDate() {
    WriteTimeSetting("LastUpdate", static_cast<long long>(std::time(nullptr)));
}
