// The still pictures of the process, decoded once each and shared by every window: either
// when first drawn, or ahead of time on a worker thread while a window is being made.
#pragma once

#include <windows.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "UIScale.h"
#include "UIValues.h"
#include "wic_decode.h"

namespace toolkit {

class PictureCache {
public:
    using Picture = std::shared_ptr<const PixelImage>;  // null: missing or not decodable

    static PictureCache& Instance();

    // The picture of that name from the module's resources; waits for a decode under way.
    Picture Find(HINSTANCE module, const PictureName& name);
    // Starts decoding these on a worker thread, ahead of their first use.
    void Prefetch(HINSTANCE module, const std::vector<PictureName>& names);

private:
    using Key = std::pair<HINSTANCE, PictureName>;
    static Key MakeKey(HINSTANCE module, const PictureName& name);

    std::mutex mutex_;
    std::map<Key, std::shared_future<Picture>> pictures_;  // guarded by mutex_
};

// The resource the layout names by its decimal number ("134") and type ("png"); the type is
// matched without case, as resource lookup does. False when there is none.
bool ResourceData(HINSTANCE module, const PictureName& name, const void** data, size_t* size);

// The largest factor pictures are drawn for.
constexpr int kMaxPictureFactor = 4;

// The variant of picture `name` to draw at `scale`: the module's picture drawn for the
// smallest factor at least `scale` that it has ("png2X" for factor 2, beside "png"), else
// its largest, and that factor (1 when there is none).
PictureName ScaledPicture(HINSTANCE module, const PictureName& name, ScaleFactor scale,
                          int* factor);

}  // namespace toolkit
