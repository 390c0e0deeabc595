// Renders the main window off-screen in the states the end-to-end test expects to see, one
// PNG per state, so that the test can tell from a screenshot which page and which label
// text the real window shows. The window is the real controller on the real resources; only
// the page selection and the label text are set by hand.
//
// usage: sonvira_e2e_render OUTPUT_FOLDER < states
// Each line of states as render_state.h reads it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "MainDlg.h"
#include "render_state.h"
#include "resource_module.h"
#include "temp_wine_prefix.h"

namespace {

class ReferenceDlg : public CMainDlg {
public:
    CPaintManagerUI& Manager() { return m_PaintManager; }
};

SDL_Window* FindSdlWindow() {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::string(SDL_GetWindowTitle(window)) == "Sonvira") return window;
    }
    return nullptr;
}

bool SaveClientArea(SDL_Window* window, const std::string& path) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot || !renderer) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER < states\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TempWinePrefix prefix;  // no codec folder, no settings: page 3, day count 0
    CPaintManagerUI::SetInstance(ModuleFromResources(&sonvira_executable_resources));

    ReferenceDlg dlg;
    if (!dlg.Create(NULL, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380)) return 1;
    dlg.ShowWindow(true, true);
    CPaintManagerUI::ProcessPendingMessages();
    SDL_Window* window = FindSdlWindow();
    if (!window) {
        std::fprintf(stderr, "no SDL window\n");
        return 1;
    }

    int status = 0;
    for (std::string line; std::getline(std::cin, line);) {
        RenderState state;
        if (!ParseRenderState(line, &state)) continue;
        ShowRenderState(dlg.Manager(), state);
        CPaintManagerUI::ProcessPendingMessages();
        if (!SaveClientArea(window, out + "/" + state.name + ".png")) {
            std::fprintf(stderr, "could not save %s: %s\n", state.name.c_str(), SDL_GetError());
            status = 1;
        }
    }
    ::DestroyWindow(dlg.GetHWND());
    CPaintManagerUI::ProcessPendingMessages();
    return status;
}
