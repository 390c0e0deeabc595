// One line of the states the end-to-end tests compare screenshots with, and the window put
// in that state: both renderers (the SDL driver's and the Win32 driver's) read the same lines.
// A line: NAME STATUS_PAGE PROGRESS_PAGE [LABEL TEXT...] (UTF-8); the text goes into the
// label of the progress page (1: repair, 3: restore, 0: the day count) and stays there for
// the states after it.
#pragma once

#include <sstream>
#include <string>

#include "RunOutcomeText.h"
#include "UIlib.h"
#include "Utf8Conversion.h"

struct RenderState {
    std::string name;
    int statusPage = 0, progressPage = 0;
    std::string text;  // empty: the label keeps what it says
};

// False for a line that isn't a state (a blank one, say).
inline bool ParseRenderState(const std::string& line, RenderState* state) {
    std::istringstream fields(line);
    if (!(fields >> state->name >> state->statusPage >> state->progressPage)) return false;
    std::getline(fields >> std::ws, state->text);
    if (!state->text.empty() && state->text.back() == '\r') state->text.pop_back();
    return true;
}

inline void ShowRenderState(CPaintManagerUI& manager, const RenderState& state) {
    auto* tabs = dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"tab_status"));
    auto* progress = dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"progress"));
    tabs->SelectItem(state.statusPage);
    progress->SelectItem(state.progressPage);
    LPCWSTR label = state.progressPage == 1   ? L"repair-progress"
                    : state.progressPage == 3 ? L"restore-progress"
                                              : L"interval";
    CControlUI* control = manager.FindControl(label);
    if (!state.text.empty()) control->SetText(Utf8ToWide(state.text).c_str());
    // A failure line is drawn as trouble, as the window draws it; the labels' own colour is
    // white.
    DrawAsTrouble(control, state.name.rfind("fail-", 0) == 0, 0xFFFFFFFF);
}
