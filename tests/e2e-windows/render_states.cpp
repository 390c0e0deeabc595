// Renders the main window off-screen under Wine, with the Win32 driver's own render, in the
// states the end-to-end test expects to see: one PPM picture per state, so that the test can
// tell from a screenshot which page and which label text the real window shows. The window
// is the real controller on the real resources (its start reads the prefix it runs in);
// only the page selection and the label text are set by hand.
//
// usage: sonvira_e2e_render_windows OUTPUT_FOLDER < states
// Each line of states as tests/e2e/render_state.h reads it.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "MainDlg.h"
#include "render_state.h"
#include "gdi_render.h"

namespace {

class ReferenceDlg : public CMainDlg {
public:
    CPaintManagerUI& Manager() { return m_PaintManager; }
};

// The whole client area as the window paints it, as a binary PPM.
bool SaveClientArea(CPaintManagerUI& manager, const std::string& path) {
    auto* render = dynamic_cast<toolkit::GdiRender*>(manager.GetRender());
    if (!render) return false;
    const SIZE device = render->Scale().ToDevice(manager.GetClientSize());
    if (!render->Resize(device.cx, device.cy)) return false;
    const SIZE size = manager.GetClientSize();
    const RECT all{0, 0, size.cx, size.cy};
    render->BeginPaint(RECT{0, 0, device.cx, device.cy});
    manager.Paint(*render, all);
    render->EndPaint();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%ld %ld\n255\n", device.cx, device.cy);
    const uint32_t* pixels = render->Pixels();
    const long stride = render->Size().cx;
    for (long y = 0; y < device.cy; ++y) {
        for (long x = 0; x < device.cx; ++x) {
            const uint32_t p = pixels[y * stride + x];
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                          static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    return std::fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonvira_e2e_render_windows OUTPUT_FOLDER < states\n");
        return 2;
    }
    const std::wstring wideOut = argv[1];
    const std::string out(wideOut.begin(), wideOut.end());
    CoInitialize(nullptr);
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));

    // Made hidden: nothing reaches the screen, the controller starts as it does for real.
    ReferenceDlg dlg;
    if (!dlg.Create(NULL, L"Sonvira", 0x86C80000, 0x00060000, 0, 0, 570, 380)) return 1;

    int status = 0;
    for (std::string line; std::getline(std::cin, line);) {
        RenderState state;
        if (!ParseRenderState(line, &state)) continue;
        ShowRenderState(dlg.Manager(), state);
        if (!SaveClientArea(dlg.Manager(), out + "\\" + state.name + ".ppm")) {
            std::fprintf(stderr, "could not save %s\n", state.name.c_str());
            status = 1;
        }
    }
    ::DestroyWindow(dlg.GetHWND());
    CoUninitialize();
    return status;
}
