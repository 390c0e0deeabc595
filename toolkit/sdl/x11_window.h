// The little the toolkit asks of X11 directly, where SDL has no call for it.
#pragma once

#include <SDL.h>

#include <string>

namespace toolkit {

// Sets WM_CLASS (instance and class) of a window not yet shown; nothing off X11.
void SetX11WindowClass(SDL_Window* window, const std::string& className);

}  // namespace toolkit
