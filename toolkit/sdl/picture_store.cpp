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

}  // namespace toolkit
