// The line the window shows when a run did not succeed: short, plain Chinese, naming what
// went wrong (the first item that failed, the folder, the Wine prefix). README lists them.
#pragma once

#include <string>

#include "windows.h"
#include "RunReport.h"

// Trouble reads as trouble: a warm amber that stands out on the skin's teal as its white
// text does, for the lines of failed items and of a run that didn't succeed.
inline constexpr DWORD kTroubleTextColor = 0xFFFFD166;
// Draws a label's text in the trouble colour, or in `normal` (the layout's own colour).
class CControlUI;
void DrawAsTrouble(CControlUI* label, bool trouble, DWORD normal);

// What a build of placeholder decoders says of itself (the status circle's tooltip).
inline constexpr wchar_t kPlaceholderBuildLine[] = L"此版本只带占位解码器，不是真正的解码器";

// The failure line for a run that didn't succeed (outcome.Succeeded() is false).
std::wstring RunFailureLine(const RunReport& report, const RunOutcome& outcome);
// The label for an item of a running run that didn't go well (failed, or kept by a
// placeholder build); empty for an item that did.
std::wstring ItemTroubleLine(RunKind kind, const ItemOutcome& item);
// The line for a run whose worker thread couldn't be started.
std::wstring RunNotStartedLine(RunKind kind);
