// The floor Sonvira.exe's start is measured against: the least a Win32 program does to show
// one PNG the way the toolkit's Win32 driver does (WIC decodes it to premultiplied pixels,
// AlphaBlend draws it into a 32-bit back buffer, BitBlt shows it in a popup window without a
// frame, centred on the work area). It runs its message loop until closed.
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <vector>

namespace {

// Drawn once in wmain before the window exists; after that WM_PAINT only copies from it.
HDC g_buffer = nullptr;
int g_width = 0, g_height = 0;

// Needs COM initialized on the calling thread. The && chain stops at the first failed step, which
// leaves the later interfaces null; the sizes are set only once the converter is ready.
bool Decode(const wchar_t* path, std::vector<BYTE>* pixels, UINT* width, UINT* height) {
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnDemand,
                                                           &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) &&
              SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA,
                                              WICBitmapDitherTypeNone, nullptr, 0.0,
                                              WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(width, height));
    if (ok) {
        // Four bytes a pixel and no row padding: 570 by 380 gives rows of 2280 bytes and 866400 in
        // all.
        pixels->resize(static_cast<size_t>(*width) * *height * 4);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, *width * 4,
                                             static_cast<UINT>(pixels->size()), pixels->data()));
    }
    // Runs after success and failure alike, users before what they were made from; the null check
    // skips what a failed step never created.
    for (IUnknown* object : {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame),
                             static_cast<IUnknown*>(decoder), static_cast<IUnknown*>(factory)})
        if (object) object->Release();
    return ok;
}

// The returned bitmap owns the pixel memory whose address goes into bits.
HBITMAP Bitmap(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, the order CopyPixels writes; a positive one would
    // turn the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it Windows would keep sending
            // WM_PAINT.
            HDC dc = BeginPaint(window, &ps);
            BitBlt(dc, 0, 0, g_width, g_height, g_buffer, 0, 0, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background is erased, since WM_PAINT covers the whole client area;
            // erasing first could flicker.
            return 1;
        case WM_DESTROY:
            // Makes GetMessageW return 0, which ends the loop in wmain.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench_floor PICTURE.png\n");
        return 2;
    }
    CoInitialize(nullptr);
    std::vector<BYTE> pixels;
    UINT width = 0, height = 0;
    if (!Decode(argv[1], &pixels, &width, &height)) return 1;
    g_width = static_cast<int>(width);
    g_height = static_cast<int>(height);

    void* bits = nullptr;
    HBITMAP picture = Bitmap(g_width, g_height, &bits);
    // One block copy is enough: both sides are top-down with rows of width * 4 bytes, and 32-bit
    // rows need no alignment padding.
    memcpy(bits, pixels.data(), pixels.size());
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, picture);
    g_buffer = CreateCompatibleDC(nullptr);
    void* bufferBits = nullptr;
    SelectObject(g_buffer, Bitmap(g_width, g_height, &bufferBits));
    // AC_SRC_ALPHA expects premultiplied colour, which Decode's PBGRA format supplies; the
    // constant alpha of 255 leaves the per-pixel alpha unchanged.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(g_buffer, 0, 0, g_width, g_height, source, 0, 0, g_width, g_height, blend);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"BenchFloor";
    RegisterClassExW(&wc);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Adding the area's origin keeps the window centred when a taskbar sits at the left or top. A
    // 1920 by 1040 area at 0,0 puts a 570 by 380 picture at 675,330.
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"BenchFloor", L"floor", WS_POPUP | WS_SYSMENU,
                                  area.left + (area.right - area.left - g_width) / 2,
                                  area.top + (area.bottom - area.top - g_height) / 2, g_width,
                                  g_height, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    // Sends WM_PAINT straight to Procedure, so the first frame is drawn before the loop starts.
    UpdateWindow(window);
    MSG msg;
    // GetMessageW returns -1 on an error, so the test is for above 0, not just nonzero.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoUninitialize();
    return 0;
}
