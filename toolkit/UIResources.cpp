/*
 * Finds pictures in a module's resources, picks the variant for a scale factor and shares decoded
 * pictures through a map of futures. Whoever inserts a future under the mutex owes its promise a
 * value; the decoding itself runs outside the lock, and other callers wait on the future.
 * Prefetching moves that work to threads which the destructor joins, so nothing may start a worker
 * once destruction has begun.
 */
#include "UIResources.h"

#include <cwctype>

namespace toolkit {

ResourceBytes FindResourceBytes(HINSTANCE module, int number, LPCWSTR type) {
    // MAKEINTRESOURCEW keeps 16 bits, so without this check 65537 would look up resource 1.
    if (number < 1 || number > 0xFFFF) return {};
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!data || size == 0) return {};
    return {static_cast<const unsigned char*>(data), size};
}

ResourceBytes FindResourceBytes(HINSTANCE module, const std::wstring& number,
                                const std::wstring& type) {
    // Five digits keep the value at 99999 or less, so the sum below can't overflow; the overload
    // then refuses 0 and 65536 upwards.
    if (number.empty() || number.size() > 5 || type.empty()) return {};
    int value = 0;
    for (wchar_t c : number) {
        if (c < L'0' || c > L'9') return {};
        value = value * 10 + (c - L'0');
    }
    return FindResourceBytes(module, value, type.c_str());
}

std::wstring ScaledPictureType(const std::wstring& restype, int factor) {
    return factor <= 1 ? restype : restype + std::to_wstring(factor) + L"X";
}

PictureName ScaledPicture(HINSTANCE module, const PictureName& name, ScaleFactor scale,
                          int* factor) {
    // Candidates are tested by resource lookup alone, nothing is decoded. At 1.5 with "png" and
    // "png2X" present, candidate 2 is accepted and the type becomes "png2X".
    const int k = scale.PictureFactor(
        [&](int candidate) {
            return static_cast<bool>(
                FindResourceBytes(module, name.first, ScaledPictureType(name.second, candidate)));
        },
        kMaxPictureFactor);
    if (factor) *factor = k;
    return {name.first, ScaledPictureType(name.second, k)};
}

// ---- The picture cache --------------------------------------------------------------------

PictureCache::PictureCache(PictureDecoder decoder) : decoder_(std::move(decoder)) {}

PictureCache::~PictureCache() {
    // Decoders still running finish before the process lets go of the cache.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The threads are joined after the lock is released: a worker may still need the mutex in
        // Claim, and joining under it would deadlock.
        workers.swap(workers_);
    }
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

// "PNG" and "png" share one entry. The number is compared as text, so "134" and "0134" get
// separate ones.
PictureCache::Key PictureCache::MakeKey(HINSTANCE module, const PictureName& name) {
    std::wstring type;
    for (wchar_t c : name.second) type += static_cast<wchar_t>(std::towlower(c));
    return {module, {name.first, type}};
}

PictureCache::Picture PictureCache::Decode(HINSTANCE module, const PictureName& name) const {
    const ResourceBytes bytes = FindResourceBytes(module, name.first, name.second);
    if (!bytes || !decoder_.decode) return nullptr;
    auto picture = std::make_shared<DecodedPicture>();
    // Holders can rely on exactly width × height pixels. Widening to size_t comes before the
    // multiplication, which could overflow an int.
    if (!decoder_.decode(bytes.data, bytes.size, picture.get()) || picture->width <= 0 ||
        picture->height <= 0 ||
        picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height)
        return nullptr;
    return picture;
}

PictureCache::Picture PictureCache::Find(HINSTANCE module, const PictureName& name) {
    const Key key = MakeKey(module, name);
    std::shared_future<Picture> picture;
    std::promise<Picture> mine;
    bool decodeHere = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pictures_.find(key);
        if (it != pictures_.end()) {
            picture = it->second;
        } else {
            picture = mine.get_future().share();
            // Inserted before decoding starts, so a second caller finds the future and waits. A
            // null result stays cached too, until Forget.
            pictures_.emplace(key, picture);
            decodeHere = true;
        }
    }
    // Decoded outside the lock: a worker can go on meanwhile.
    if (decodeHere) mine.set_value(Decode(module, name));
    return picture.get();
}

void PictureCache::Forget(HINSTANCE module, const PictureName& name) {
    std::shared_future<Picture> dropped;  // freed outside the lock, unless held elsewhere
    // Locals are destroyed in reverse order, so the mutex is released before `dropped` goes.
    // Forgetting a picture still being decoded is fine: waiters hold their own copy of the future.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pictures_.find(MakeKey(module, name));
    if (it == pictures_.end()) return;
    dropped = std::move(it->second);
    pictures_.erase(it);
}

PictureCache::Jobs PictureCache::Claim(HINSTANCE module, const std::vector<PictureName>& names) {
    // Each name is claimed first, so that a picture asked for meanwhile is decoded once.
    Jobs jobs = std::make_shared<std::vector<std::pair<PictureName, std::promise<Picture>>>>();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PictureName& name : names) {
        const Key key = MakeKey(module, name);
        // This also skips repeats within `names`, since the first occurrence is already in the
        // map.
        if (pictures_.count(key)) continue;
        // Each claimed job must reach Run, because a Find for its name blocks until the promise is
        // set.
        jobs->emplace_back(name, std::promise<Picture>());
        pictures_.emplace(key, jobs->back().second.get_future().share());
    }
    return jobs;
}

// The promises are moved out, so a job list can be run only once.
void PictureCache::Run(HINSTANCE module, const Jobs& jobs) const {
    for (auto& [name, promise] : *jobs) {
        // Set and let go at once: the picture then lives only as long as its holders.
        std::promise<Picture> done = std::move(promise);
        done.set_value(Decode(module, name));
    }
}

void PictureCache::StartWorker(std::function<void()> work) {
    std::function<void()> job = [this, work = std::move(work)] {
        // `onWorker` has to call the work it is given, otherwise claimed promises stay unset.
        if (decoder_.onWorker)
            decoder_.onWorker(work);
        else
            work();
    };
    std::lock_guard<std::mutex> lock(mutex_);
    // Finished threads stay in the list until the destructor joins them.
    workers_.emplace_back(std::move(job));
}

void PictureCache::Prefetch(HINSTANCE module, const std::vector<PictureName>& names) {
    const Jobs jobs = Claim(module, names);
    if (jobs->empty()) return;
    // The jobs sit behind a shared_ptr because std::function needs a copyable callable and
    // promises can only be moved.
    StartWorker([this, module, jobs] { Run(module, jobs); });
}

void PictureCache::Prefetch(HINSTANCE module, std::function<std::vector<PictureName>()> list) {
    // `list` runs before Claim takes the mutex, so it can be slow without blocking Find.
    StartWorker([this, module, list = std::move(list)] { Run(module, Claim(module, list())); });
}

}  // namespace toolkit
