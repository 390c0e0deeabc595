#include "picture_cache.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <thread>

namespace toolkit {
namespace {

PictureCache::Picture Decode(HINSTANCE module, const PictureName& name) {
    const void* data = nullptr;
    size_t size = 0;
    auto image = std::make_shared<PixelImage>();
    if (!ResourceData(module, name, &data, &size) || !DecodePicture(data, size, image.get()))
        return nullptr;
    return image;
}

}  // namespace

bool ResourceData(HINSTANCE module, const PictureName& name, const void** data, size_t* size) {
    const std::wstring& res = name.first;
    // Five digits at most keep `number` at 99999 or below, so the int can't overflow before the
    // range check: "70000" gets through the loop and is refused there.
    if (res.empty() || res.size() > 5 || name.second.empty()) return false;
    int number = 0;
    for (wchar_t c : res) {
        if (c < L'0' || c > L'9') return false;
        number = number * 10 + (c - L'0');
    }
    if (number < 1 || number > 0xFFFF) return false;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), name.second.c_str());
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    *data = loaded ? LockResource(loaded) : nullptr;
    *size = found ? SizeofResource(module, found) : 0;
    return *data && *size > 0;
}

PictureName ScaledPicture(HINSTANCE module, const PictureName& name, ScaleFactor scale,
                          int* factor) {
    auto variant = [&](int k) {
        return PictureName{name.first, name.second + std::to_wstring(k) + L"X"};
    };
    const int k = scale.PictureFactor(
        [&](int candidate) {
            const void* data = nullptr;
            size_t size = 0;
            return ResourceData(module, variant(candidate), &data, &size);
        },
        kMaxPictureFactor);
    if (factor) *factor = k;
    return k > 1 ? variant(k) : name;
}

PictureCache& PictureCache::Instance() {
    static PictureCache cache;
    return cache;
}

// Resource types match without case, so "PNG" and "png" must share one entry. The number stays as
// text: "0134" and "134" would be two entries.
PictureCache::Key PictureCache::MakeKey(HINSTANCE module, const PictureName& name) {
    std::wstring type;
    for (wchar_t c : name.second) type += static_cast<wchar_t>(std::towlower(c));
    return {module, {name.first, type}};
}

PictureCache::Picture PictureCache::Find(HINSTANCE module, const PictureName& name) {
    std::shared_future<Picture> picture;
    std::promise<Picture> mine;
    bool decodeHere = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, added] = pictures_.emplace(MakeKey(module, name), std::shared_future<Picture>());
        // The empty future is replaced under the same lock, so another thread can't pick up one
        // without a promise behind it.
        if (added) it->second = mine.get_future().share();
        picture = it->second;
        decodeHere = added;
    }
    // Decoded outside the lock: the worker can go on meanwhile.
    if (decodeHere) mine.set_value(Decode(module, name));
    // Waits outside the lock; the thread that decoded has its answer already.
    return picture.get();
}

void PictureCache::Prefetch(HINSTANCE module, const std::vector<PictureName>& names) {
    using Job = std::vector<std::pair<PictureName, std::promise<Picture>>>;
    auto job = std::make_shared<Job>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const PictureName& name : names) {
            auto [it, added] =
                pictures_.emplace(MakeKey(module, name), std::shared_future<Picture>());
            // Already decoded, under way, or listed twice in `names`: somebody else fulfils that
            // promise.
            if (!added) continue;
            job->emplace_back(name, std::promise<Picture>());
            it->second = job->back().second.get_future().share();
        }
    }
    if (job->empty()) return;
    // The worker holds only its own job: it may outlive the windows, never the process.
    std::thread([module, job] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Fulfilled one by one, so a Find for an early picture returns while later ones are still
        // being decoded.
        for (auto& [name, promise] : *job) promise.set_value(Decode(module, name));
        ReleaseThreadFactory();
        if (SUCCEEDED(com)) CoUninitialize();
    }).detach();
}

}  // namespace toolkit
