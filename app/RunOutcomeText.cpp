#include "RunOutcomeText.h"

#include <cwchar>

#include "Cp936Text.h"
#include "DecoderFiles.h"
#include "UIValues.h"
#include "UIlib.h"

namespace {

// Windows paths and item names are code page 936 text.
std::wstring Narrow(const std::string& text) { return Cp936ToWide(text); }

// Host paths are the host's own bytes, UTF-8 here. On Windows there is none, and drive C:
// stands in.
std::wstring PrefixName(const std::string& hostPath) {
    return hostPath.empty() ? L"C 盘" : L"Wine 前缀 " + toolkit::Utf8ToWide(hostPath.c_str());
}

// Item names as the user knows them: Windows separators, no final one on a folder.
std::wstring ItemName(const RunReport& report, const RunOutcome& outcome) {
    if (outcome.failedItem < 0) return std::wstring();
    const std::string& name = report.items[outcome.failedItem].name;
    return Narrow(report.kind == RUN_REPAIR ? StoredNameToRelativePath(name) : name);
}

}  // namespace

std::wstring RunFailureLine(const RunReport& report, const RunOutcome& outcome) {
    const bool repair = report.kind == RUN_REPAIR;
    const std::wstring failed = repair ? L"修复失败：" : L"还原失败：";
    switch (outcome.verdict) {
        case VERDICT_SUCCEEDED:
            return std::wstring();
        case VERDICT_NO_DRIVE_C:
            return failed + L"找不到 " + PrefixName(report.prefixHostPath);
        case VERDICT_PREFIX_NOT_MINE:
            return failed + PrefixName(report.prefixHostPath) + L" 不属于当前用户";
        case VERDICT_NO_PAYLOAD:
            return failed + L"程序内的解码器包缺失或已损坏";
        case VERDICT_FOLDER_UNUSABLE:
            return failed + (repair ? L"无法创建文件夹 " : L"无法使用文件夹 ") +
                   Narrow(report.folder);
        case VERDICT_NO_FOLDER:
            return failed + L"找不到文件夹 " + Narrow(report.folder);
        case VERDICT_ITEM_FAILED: {
            const bool badEntry = outcome.failedItem >= 0 &&
                                  report.items[outcome.failedItem].result == ITEM_BAD_ENTRY;
            return failed + (badEntry ? L"无法解压 " : L"无法写入 ") + ItemName(report, outcome);
        }
        case VERDICT_DISK_FULL:
            return failed + L"磁盘空间不足";
        case VERDICT_NOT_COMPLETE:
            return failed + L"修复后解码器仍不完整";
        case VERDICT_LEFT_BEHIND:
            return L"还原未完成：" + std::to_wstring(outcome.leftCount) + L" 项未能删除";
        case VERDICT_LOCKED:
            return failed + L"另一个修复或还原正在进行";
        case VERDICT_LOCK_UNAVAILABLE:
            // The lock lives beside the settings file, in the user's own folder of drive C:.
            if (report.lockPath.empty()) return failed + L"找不到 AppData\\Local 文件夹，无法锁定";
            return failed + L"无法锁定 " + Narrow(report.lockPath);
        case VERDICT_KEPT:
            return L"修复未完成：本版本只带占位解码器，保留了 " +
                   std::to_wstring(outcome.keptCount) + L" 个原有文件";
        case VERDICT_ABANDONED:
            return repair ? L"修复已取消" : L"还原已取消";
    }
    return failed;
}

std::wstring ItemTroubleLine(RunKind kind, const ItemOutcome& item) {
    const std::wstring name =
        Narrow(kind == RUN_REPAIR ? StoredNameToRelativePath(item.name) : item.name);
    switch (item.result) {
        case ITEM_DONE:
        case ITEM_UNDONE:
            return std::wstring();
        case ITEM_BAD_ENTRY:
            return L"未能解压：" + name;
        case ITEM_KEPT:
            return L"保留原有文件：" + name;
        case ITEM_NOT_DELETED:
            return L"未能删除：" + name;
        case ITEM_NOT_WRITTEN:
        case ITEM_DISK_FULL:
        default:
            return L"未能释放：" + name;
    }
}

void DrawAsTrouble(CControlUI* control, bool trouble, DWORD normal) {
    auto* label = dynamic_cast<CLabelUI*>(control);
    if (!label) return;
    const DWORD color = trouble ? kTroubleTextColor : normal;
    if (label->GetTextColor() == color) return;
    // The colour as the layout writes it: "#AARRGGBB".
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"#%08X", static_cast<unsigned>(color));
    label->SetAttribute(L"textcolor", text);
    label->Invalidate();
}

std::wstring RunNotStartedLine(RunKind kind) {
    return kind == RUN_REPAIR ? L"修复失败：无法启动后台任务" : L"还原失败：无法启动后台任务";
}
