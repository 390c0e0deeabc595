// The window's icon, taken from the module's icon group as Windows would show it.
#pragma once

#include <SDL.h>

#include "UIValues.h"
#include "windows.h"

namespace toolkit {

// The picture of the icon group's 256 × 256 image, as the picture cache names it; an empty
// name when the module has no such icon.
PictureName LargeIconPicture(HINSTANCE module);

// The 256 × 256 image of icon group 108 (a PNG) becomes the window's icon; without one the
// window keeps the default icon.
void SetWindowIconFromModule(SDL_Window* window, HINSTANCE module);

}  // namespace toolkit
