#include "wic_decode.h"

#include <windows.h>
#include <wincodec.h>

#include <functional>
#include <memory>

namespace toolkit {
namespace {

// Holds one reference of a COM object.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    // A copy would release the same reference a second time.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return ptr_; }
    T* Get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // For calls that return an object through a pointer: the old reference is dropped first, and
    // the one written here is released by this object.
    T** Out() {
        Reset();
        return &ptr_;
    }
    void Reset() {
        if (ptr_) ptr_->Release();
        ptr_ = nullptr;
    }

private:
    T* ptr_ = nullptr;
};

// Each thread has a factory of its own, made in its apartment on first use. The toolkit runs
// on the UI thread, where the program has started COM; a thread that hasn't gets an
// apartment of its own here.
thread_local IWICImagingFactory* t_factory = nullptr;

IWICImagingFactory* Factory() {
    if (t_factory) return t_factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&t_factory));
    // Only a thread without COM gets this second try; after another error the result is null, and
    // the next call starts afresh.
    if (hr == CO_E_NOTINITIALIZED && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&t_factory));
    if (FAILED(hr)) t_factory = nullptr;
    return t_factory;
}

bool OpenDecoder(const void* data, size_t size, ComRef<IWICStream>* stream,
                 ComRef<IWICBitmapDecoder>* decoder) {
    IWICImagingFactory* factory = Factory();
    // The stream takes its length as a DWORD; the upper limit keeps the cast below from cutting
    // the size short.
    if (!factory || !data || size == 0 || size > 0x7FFFFFFF) return false;
    if (FAILED(factory->CreateStream(stream->Out())) ||
        FAILED((*stream)->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)),
                                               static_cast<DWORD>(size))))
        return false;
    return SUCCEEDED(factory->CreateDecoderFromStream(
        stream->Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder->Out()));
}

// Keeps a GIF open for as long as its animation plays. Opening it reads all of the file,
// so that waits for the first frame shown.
struct GifSource {
    const void* data = nullptr;
    size_t size = 0;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    // Set by the first call whatever its outcome, so a file that won't open isn't opened again for
    // each frame.
    bool tried = false;
    bool open = false;
};

}  // namespace

// Clearing the pointer lets a later decode on this thread make a new factory; without one this
// does nothing.
void ReleaseThreadFactory() {
    if (t_factory) t_factory->Release();
    t_factory = nullptr;
}

bool DecodePicture(const void* data, size_t size, DecodedPicture* image) {
    *image = DecodedPicture();
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    if (!OpenDecoder(data, size, &stream, &decoder) || FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(Factory()->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 ||
        height > 16384)
        return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(pixels.data()))))
        return false;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels = std::move(pixels);
    image->premultiplied = true;
    return true;
}

PictureCache& SharedPictures() {
    // A worker decodes in an apartment of its own, and lets go of its factory before it
    // leaves it.
    auto onWorker = [](const std::function<void()>& job) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        job();
        ReleaseThreadFactory();
        if (SUCCEEDED(com)) CoUninitialize();
    };
    auto decode = [](const unsigned char* data, size_t size, DecodedPicture* picture) {
        return DecodePicture(data, size, picture);
    };
    static PictureCache cache(PictureDecoder{decode, onWorker});
    return cache;
}

GifFrameDecoder MakeGifFrameDecoder(const void* data, size_t size, const GifInfo& info) {
    // Shared because a ComRef can't be copied: copies of the returned function use the same open
    // decoder.
    auto source = std::make_shared<GifSource>();
    source->data = data;
    source->size = size;
    // The sizes are copied, so `info` needn't outlive this call, unlike `data`.
    std::vector<std::pair<int, int>> sizes;
    for (const GifFrameInfo& frame : info.frames) sizes.emplace_back(frame.width, frame.height);
    return [source, sizes](int index, std::vector<uint8_t>* indices) {
        if (!source->tried) {
            source->tried = true;
            source->open =
                OpenDecoder(source->data, source->size, &source->stream, &source->decoder);
        }
        // The sign is checked before the cast, which would turn -1 into a huge index.
        if (!source->open || index < 0 || static_cast<size_t>(index) >= sizes.size()) return false;
        ComRef<IWICBitmapFrameDecode> frame;
        if (FAILED(source->decoder->GetFrame(static_cast<UINT>(index), frame.Out()))) return false;
        WICPixelFormatGUID format{};
        UINT width = 0, height = 0;
        // WIC hands out each frame's own rectangle, uncomposed, as palette indices.
        if (FAILED(frame->GetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed ||
            FAILED(frame->GetSize(&width, &height)) ||
            static_cast<int>(width) != sizes[static_cast<size_t>(index)].first ||
            static_cast<int>(height) != sizes[static_cast<size_t>(index)].second)
            return false;
        // One byte per pixel without padding between rows, so the stride is the width: a frame of
        // 20 by 10 fills 200 bytes. A frame refused above leaves `indices` as it was.
        indices->resize(static_cast<size_t>(width) * height);
        return SUCCEEDED(
            frame->CopyPixels(nullptr, width, static_cast<UINT>(indices->size()), indices->data()));
    };
}

}  // namespace toolkit
