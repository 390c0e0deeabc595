#include "window_icon.h"

#include <string>

#include "sdl_pictures.h"
#include "x11_window.h"

namespace toolkit {
namespace {

constexpr int kIconGroup = 108;
constexpr size_t kGroupHeaderBytes = 6;  // reserved, type, count
constexpr size_t kGroupEntryBytes = 14;

unsigned Word(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The icon id of the group's 256 × 256 entry (width and height bytes 0), deepest colour
// first; 0 when the group has none.
int LargestIconId(const ResourceBytes& group) {
    if (group.size < kGroupHeaderBytes || Word(group.data + 2) != 1) return 0;
    const size_t count = Word(group.data + 4);
    if (group.size < kGroupHeaderBytes + count * kGroupEntryBytes) return 0;
    int best = 0;
    unsigned bestBits = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = group.data + kGroupHeaderBytes + i * kGroupEntryBytes;
        const unsigned bits = Word(entry + 6);
        const int id = static_cast<int>(Word(entry + 12));
        if (entry[0] == 0 && entry[1] == 0 && id != 0 && (best == 0 || bits > bestBits)) {
            best = id;
            bestBits = bits;
        }
    }
    return best;
}

}  // namespace

PictureName LargeIconPicture(HINSTANCE module) {
    const int id = LargestIconId(FindResourceBytes(module, kIconGroup, RT_GROUP_ICON));
    // "#3" is RT_ICON written as a type name, which the cache takes.
    return id == 0 ? PictureName() : PictureName(std::to_wstring(id), L"#3");
}

void SetWindowIconFromModule(SDL_Window* window, HINSTANCE module) {
    const PictureName name = LargeIconPicture(module);
    if (name.first.empty()) return;
    // Only the PNG-stored large image decodes; the others are bare bitmaps.
    // The window system keeps a copy of its own; on X11 it is written there directly,
    // without the two copies SDL makes on the way.
    if (const PictureCache::Picture icon = SharedPictures().Find(module, name)) {
        if (SDL_Surface* surface = SurfaceOver(*icon)) {
            if (!SetX11WindowIcon(window, surface)) SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }
    SharedPictures().Forget(module, name);
}

}  // namespace toolkit
