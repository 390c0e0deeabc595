// The SDL driver's entry points but the loop (message_loop.cpp): windows, getting ready for
// a window, and the error box.
#include <SDL.h>

#include <cstdio>

#include "UIDriver.h"
#include "display_scale.h"
#include "font_lookup.h"
#include "native_window.h"
#include "sdl_pictures.h"
#include "window_icon.h"
#include "x11_window.h"

namespace toolkit {

NativeWindow* CreateNativeWindow(WindowOwner* owner, const WindowParams& params) {
    return HWND__::Create(owner, params);
}

void PrepareWindow(HINSTANCE module, const std::vector<PictureName>& pictures) {
    // The decoding thread may ask the X server for the scale while SDL connects to it.
    EnableX11Threads();
    WarmUpFontLookup();
    // The variants drawn for the desktop's scale, which the window's render will ask for,
    // worked out on the decoding thread: finding the scale may ask the X server.
    SharedPictures().Prefetch(module, [module, pictures] {
        std::vector<PictureName> all;
        const PictureName icon = LargeIconPicture(module);
        if (!icon.first.empty()) all.push_back(icon);
        const ScaleFactor scale = DisplayScale();
        for (const PictureName& name : pictures)
            all.push_back(ScaledPicture(module, name, scale, nullptr));
        return all;
    });
}

void ShowErrorBox(const std::wstring& caption, const std::wstring& text) {
    const std::string title = WideToUtf8(caption), message = WideToUtf8(text);
    // Without a display the box can't show; the message still reaches the terminal.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) !=
        0)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

}  // namespace toolkit
