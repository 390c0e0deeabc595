// Names and roles for screen readers where the layout shows a picture instead of words: the
// circle's actions, the title buttons, the links; and which lines tell how a run goes.
#include "MainDlg.h"

namespace {

struct ReaderName {
    const wchar_t* control;
    const wchar_t* name;
};
// The words on the pictures themselves.
const ReaderName kReaderNames[] = {
    {L"repairbtn", L"立即修复"}, {L"reinstallbtn", L"立即修复"}, {L"rerepairbtn", L"立即修复"},
    {L"restorebtn", L"还原"},    {L"rerestorebtn", L"还原"},     {L"minbtn", L"最小化"},
    {L"closebtn", L"关闭"},      {L"help", L"使用帮助"},         {L"official-website", L"官方网站"},
    {L"support", L"支持我们"},
};

}  // namespace

void CMainDlg::NameControlsForReaders() {
    toolkit::AccessibleModel& readers = m_PaintManager.Accessible();
    for (const ReaderName& entry : kReaderNames) readers.SetName(entry.control, entry.name);
    // The footer's buttons open pages of the product site.
    for (const wchar_t* link : {L"help", L"official-website", L"support"})
        readers.SetRole(link, toolkit::AccessibleRole::Link);
    // Each line of a run and its outcome is read out; the day count is not news.
    readers.SetRole(L"progress", toolkit::AccessibleRole::StatusText);
    readers.SetRole(L"interval", toolkit::AccessibleRole::StaticText);
}
