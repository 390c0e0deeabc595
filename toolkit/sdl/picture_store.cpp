/*
 * Decodes image resources to ARGB8888 surfaces and shares them through a map of futures keyed by
 * module and name. Whichever of Find or Claim first enters a key owes its promise a value, and
 * later callers wait on that future. The mutex covers the map and the worker list but not the
 * decoding, so a slow picture doesn't hold up lookups of others.
 */
#include "picture_store.h"

#include <SDL_image.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "resource_bytes.h"

namespace toolkit {
namespace {

PictureStore::Surface Decode(HINSTANCE module, const PictureName& name) {
    Bytes bytes = ResourceBytes(module, name.first, name.second);
    if (!bytes) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
    // The stream reads the resource bytes in place; the 1 makes IMG_Load_RW close it, also when
    // loading fails.
    SDL_Surface* surface = ToArgb(rw ? IMG_Load_RW(rw, 1) : nullptr);
    return surface ? PictureStore::Surface(surface, SDL_FreeSurface) : nullptr;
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
        // Taken out under the lock but waited for without it: a worker may still need the mutex in
        // Claim, and waiting while holding it would deadlock.
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.wait();
}

PictureStore::Key PictureStore::MakeKey(HINSTANCE module, const PictureName& name) {
    std::wstring type;
    // Types differing only in case share an entry, but the number stays text: "134" and "0134" are
    // decoded separately.
    for (wchar_t c : name.second) type += static_cast<wchar_t>(std::towlower(c));
    return {module, {name.first, type}};
}

PictureStore::Surface PictureStore::Find(HINSTANCE module, const PictureName& name) {
    const Key key = MakeKey(module, name);
    std::shared_future<Surface> picture;
    std::promise<Surface> mine;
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
    // A failed decode is kept as null too, so later calls get null without another try until
    // Forget removes the entry.
    if (decodeHere) mine.set_value(Decode(module, name));
    return picture.get();
}

void PictureStore::Forget(HINSTANCE module, const PictureName& name) {
    std::shared_future<Surface> dropped;  // freed outside the lock, unless held elsewhere
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pictures_.find(MakeKey(module, name));
    if (it == pictures_.end()) return;
    dropped = std::move(it->second);
    // Forgetting a picture still being decoded doesn't disturb those waiting on it, but a Find
    // after this starts a second decode.
    pictures_.erase(it);
}

PictureStore::Jobs PictureStore::Claim(HINSTANCE module, const std::vector<PictureName>& names) {
    // Each name is claimed first, so that a picture asked for meanwhile is decoded once.
    Jobs jobs = std::make_shared<std::vector<std::pair<PictureName, std::promise<Surface>>>>();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PictureName& name : names) {
        const Key key = MakeKey(module, name);
        // This also skips a name repeated within the list, since its first occurrence is already
        // entered.
        if (pictures_.count(key)) continue;
        jobs->emplace_back(name, std::promise<Surface>());
        pictures_.emplace(key, jobs->back().second.get_future().share());
    }
    return jobs;
}

void PictureStore::Run(HINSTANCE module, const Jobs& jobs) {
    for (auto& [name, promise] : *jobs) {
        // Set and let go at once: the picture then lives only as long as its holders.
        std::promise<Surface> done = std::move(promise);
        // Jobs run in list order, so a Find for the third name may wait for the first two as well.
        done.set_value(Decode(module, name));
    }
}

void PictureStore::Prefetch(HINSTANCE module, const std::vector<PictureName>& names) {
    // The image library sets itself up on first use without a lock: that happens here,
    // before any decoding thread starts.
    IMG_Init(IMG_INIT_PNG);
    const Jobs jobs = Claim(module, names);
    if (jobs->empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The future must be kept: dropping one from std::async blocks until its task ends, which
    // would make this call synchronous.
    workers_.push_back(std::async(std::launch::async, [module, jobs] { Run(module, jobs); }));
}

void PictureStore::Prefetch(HINSTANCE module, std::function<std::vector<PictureName>()> list) {
    IMG_Init(IMG_INIT_PNG);
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.push_back(std::async(std::launch::async,
                                  [this, module, list] { Run(module, Claim(module, list())); }));
}

}  // namespace toolkit
