// Decoded pictures, shared by every window of the process: each is decoded once, either
// when first asked for or ahead of time on another thread while the window is being made,
// and kept until a render that has made its own copy (a texture) lets the store forget it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "UIValues.h"
#include "windows.h"

namespace toolkit {

class PictureStore {
public:
    static PictureStore& Instance();
    ~PictureStore();

    using Surface = std::shared_ptr<SDL_Surface>;

    // The picture as ARGB8888; null when missing or not decodable. Waits for a decode
    // already under way on another thread.
    Surface Find(HINSTANCE module, const PictureName& name);
    // Starts decoding these on another thread, ahead of their first use.
    void Prefetch(HINSTANCE module, const std::vector<PictureName>& names);
    // The same for the names `list` answers, asked on that thread (a picture asked for
    // before then is decoded where it is asked for).
    void Prefetch(HINSTANCE module, std::function<std::vector<PictureName>()> list);
    // The store lets go of the picture: those who hold it keep it, and a later Find
    // decodes it again.
    void Forget(HINSTANCE module, const PictureName& name);

private:
    using Key = std::pair<HINSTANCE, PictureName>;
    using Jobs = std::shared_ptr<std::vector<std::pair<PictureName, std::promise<Surface>>>>;
    static Key MakeKey(HINSTANCE module, const PictureName& name);
    // Registers the names not known yet, to be decoded by Run.
    Jobs Claim(HINSTANCE module, const std::vector<PictureName>& names);
    static void Run(HINSTANCE module, const Jobs& jobs);

    std::mutex mutex_;
    std::map<Key, std::shared_future<Surface>> pictures_;  // guarded by mutex_
    std::vector<std::future<void>> workers_;               // guarded by mutex_
};

// `surface` as ARGB8888, which every picture and frame is kept in: the same surface when it is
// already, else a converted copy and `surface` is freed. Null stays null.
SDL_Surface* ToArgb(SDL_Surface* surface);

}  // namespace toolkit
