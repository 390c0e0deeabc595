// Decoded pictures, shared by every window of the process: each is decoded once, either
// when first asked for or ahead of time on another thread while the window is being made.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <future>
#include <map>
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

    // The picture as ARGB8888, owned by the store; null when missing or not decodable.
    // Waits for a decode already under way on another thread.
    SDL_Surface* Find(HINSTANCE module, const PictureName& name);
    // Starts decoding these on another thread, ahead of their first use.
    void Prefetch(HINSTANCE module, const std::vector<PictureName>& names);

private:
    using Key = std::pair<HINSTANCE, PictureName>;
    static Key MakeKey(HINSTANCE module, const PictureName& name);

    std::mutex mutex_;
    std::map<Key, std::shared_future<SDL_Surface*>> pictures_;  // guarded by mutex_
    std::vector<std::future<void>> workers_;                    // guarded by mutex_
};

// `surface` as ARGB8888, which every picture and frame is kept in: the same surface when it is
// already, else a converted copy and `surface` is freed. Null stays null.
SDL_Surface* ToArgb(SDL_Surface* surface);

}  // namespace toolkit
