#include "picture_store.h"

#include <SDL_image.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "resource_bytes.h"

namespace toolkit {
namespace {

SDL_Surface* Decode(HINSTANCE module, const PictureName& name) {
    Bytes bytes = ResourceBytes(module, name.first, name.second);
    if (!bytes) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
    return ToArgb(rw ? IMG_Load_RW(rw, 1) : nullptr);
}

// The UTF-8 text between two quotes as UTF-32; the layout's numbers and type names are
// ASCII, anything else is kept byte by byte and simply won't match a resource.
std::wstring Widen(const unsigned char* begin, const unsigned char* end) {
    return std::wstring(begin, end);
}

}  // namespace

SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

PictureStore& PictureStore::Instance() {
    static PictureStore store;
    return store;
}

PictureStore::~PictureStore() {
    // Decoders still running finish before the process lets go of the store.
    std::vector<std::future<void>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.wait();
}

PictureStore::Key PictureStore::MakeKey(HINSTANCE module, const PictureName& name) {
    std::wstring type;
    for (wchar_t c : name.second) type += static_cast<wchar_t>(std::towlower(c));
    return {module, {name.first, type}};
}

SDL_Surface* PictureStore::Find(HINSTANCE module, const PictureName& name) {
    const Key key = MakeKey(module, name);
    std::shared_future<SDL_Surface*> picture;
    std::promise<SDL_Surface*> mine;
    bool decodeHere = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pictures_.find(key);
        if (it != pictures_.end()) {
            picture = it->second;
        } else {
            picture = mine.get_future().share();
            pictures_.emplace(key, picture);
            decodeHere = true;
        }
    }
    if (decodeHere) mine.set_value(Decode(module, name));
    return picture.get();
}

void PictureStore::Prefetch(HINSTANCE module, const std::vector<PictureName>& names) {
    // The image library sets itself up on first use without a lock: that happens here,
    // before any decoding thread starts.
    IMG_Init(IMG_INIT_PNG);
    auto jobs = std::make_shared<std::vector<std::pair<PictureName, std::promise<SDL_Surface*>>>>();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PictureName& name : names) {
        const Key key = MakeKey(module, name);
        if (pictures_.count(key)) continue;
        jobs->emplace_back(name, std::promise<SDL_Surface*>());
        pictures_.emplace(key, jobs->back().second.get_future().share());
    }
    if (jobs->empty()) return;
    workers_.push_back(std::async(std::launch::async, [module, jobs] {
        for (auto& [name, promise] : *jobs) promise.set_value(Decode(module, name));
    }));
}

std::vector<PictureName> PicturesNamedIn(const unsigned char* document, size_t size) {
    std::vector<PictureName> names;
    const unsigned char* end = document + size;
    const unsigned char* p = document;
    // Each attribute value in double quotes that holds items key='value'.
    while (p < end) {
        const unsigned char* open = std::find(p, end, '"');
        if (open == end) break;
        const unsigned char* close = std::find(open + 1, end, '"');
        if (close == end) break;
        PictureName name;
        for (const unsigned char* item = open + 1; item < close;) {
            const unsigned char* eq = std::find(item, close, '=');
            if (eq + 1 >= close || eq[1] != '\'') break;
            const unsigned char* valueEnd = std::find(eq + 2, close, '\'');
            if (valueEnd == close) break;
            std::wstring key = Widen(item, eq);
            key.erase(0, key.find_first_not_of(L' '));
            if (key == L"res") name.first = Widen(eq + 2, valueEnd);
            if (key == L"restype") name.second = Widen(eq + 2, valueEnd);
            item = valueEnd + 1;
        }
        if (!name.first.empty() && !name.second.empty() &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        p = close + 1;
    }
    return names;
}

}  // namespace toolkit
