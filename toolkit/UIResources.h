// The module's resources as the layout names them, and the still pictures decoded from them:
// the variant drawn for a scale factor, and one decode-once cache that every window of the
// process shares. A driver supplies only the decoding of one image's bytes and makes of the
// decoded pixels what its screen takes (a texture, a DIB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "UIScale.h"
#include "UIValues.h"
#include "windows.h"

namespace toolkit {

// A resource's bytes, inside the module: they live as long as the module is loaded.
struct ResourceBytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr && size > 0; }
};

// The resource `number` of `type` (compared without case, as resource lookup does) in
// `module`; empty when missing or empty.
ResourceBytes FindResourceBytes(HINSTANCE module, int number, LPCWSTR type);
// The same with the number written in decimal, as the layout writes it ("134"); empty when
// the text isn't a number between 1 and 65535.
ResourceBytes FindResourceBytes(HINSTANCE module, const std::wstring& number,
                                const std::wstring& type);

// The largest factor pictures are drawn for.
constexpr int kMaxPictureFactor = 4;

// The resource type of a picture drawn for `factor`: "png" at 1, "png2X" at 2, and so on.
std::wstring ScaledPictureType(const std::wstring& restype, int factor);

// The variant of picture `name` to draw at `scale`: the module's picture drawn for the
// smallest factor at least `scale` that it has, else its largest, and that factor (1 when
// there is none at all).
PictureName ScaledPicture(HINSTANCE module, const PictureName& name, ScaleFactor scale,
                          int* factor);

// A still picture decoded: 0xAARRGGBB pixels (each a native-endian 32-bit word, so BGRA in
// memory on the little-endian systems we build for), top row first, width × height of them.
// Whether colour is premultiplied by alpha is the decoder's: `premultiplied` says. The Win32
// driver's decoder hands them premultiplied, as GDI's AlphaBlend takes them; the SDL driver's
// straight, as its textures blend.
struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool premultiplied = false;
};

// What a driver supplies for the cache: the decoding of one image's bytes, and what a worker
// thread needs around its decoding.
struct PictureDecoder {
    // Fills `picture`; false when the bytes aren't a picture the decoder reads.
    std::function<bool(const unsigned char* data, size_t size, DecodedPicture* picture)> decode;
    // Runs a worker's whole job on the worker's thread, setting the thread up for decoding
    // around it (COM, on Windows). Empty: the job runs as it is.
    std::function<void(const std::function<void()>& job)> onWorker;
};

// The still pictures of the process, each decoded once: either when first asked for, or
// ahead of time on a worker thread while a window is being made. A driver keeps one for the
// process; when it goes (at exit), it waits for the workers still decoding.
class PictureCache {
public:
    using Picture = std::shared_ptr<const DecodedPicture>;  // null: missing or not decodable

    explicit PictureCache(PictureDecoder decoder);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture of that name from the module's resources (its type matched without case);
    // waits for a decode already under way on another thread.
    Picture Find(HINSTANCE module, const PictureName& name);
    // Starts decoding these on a worker thread, ahead of their first use.
    void Prefetch(HINSTANCE module, const std::vector<PictureName>& names);
    // The same for the names `list` answers, asked on the worker (a picture asked for before
    // then is decoded where it is asked for).
    void Prefetch(HINSTANCE module, std::function<std::vector<PictureName>()> list);
    // The cache lets go of the picture (a render that has made its own copy needn't keep
    // two): those who hold it keep it, and a later Find decodes it again.
    void Forget(HINSTANCE module, const PictureName& name);

private:
    using Key = std::pair<HINSTANCE, PictureName>;
    using Jobs = std::shared_ptr<std::vector<std::pair<PictureName, std::promise<Picture>>>>;
    static Key MakeKey(HINSTANCE module, const PictureName& name);
    Picture Decode(HINSTANCE module, const PictureName& name) const;
    // Registers the names not known yet, to be decoded by Run.
    Jobs Claim(HINSTANCE module, const std::vector<PictureName>& names);
    void Run(HINSTANCE module, const Jobs& jobs) const;
    void StartWorker(std::function<void()> work);

    const PictureDecoder decoder_;
    std::mutex mutex_;
    std::map<Key, std::shared_future<Picture>> pictures_;  // guarded by mutex_
    std::vector<std::thread> workers_;                     // guarded by mutex_
};

}  // namespace toolkit
