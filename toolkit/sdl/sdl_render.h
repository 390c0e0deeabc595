// IRender over an SDL software renderer: the same code draws into a window's surface and,
// for tests, into an off-screen surface. Pictures are decoded once, from the module's
// resources, and kept for the renderer's life; animations a frame at a time as they are
// shown. At a scale factor above 1 places stay in layout units and every one is multiplied
// out here: text is set at factor × its size and pictures come from the resources drawn
// for the factor (display_scale.h).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "UIGif.h"
#include "UIRender.h"
#include "UIResources.h"
#include "UIScale.h"

namespace toolkit {

// The module's resources must stay in memory for as long as the render draws from them.
class SdlRender : public IRender {
public:
    SdlRender(SDL_Renderer* renderer, HINSTANCE module, ScaleFactor scale = {});
    ~SdlRender() override;
    SdlRender(const SdlRender&) = delete;
    SdlRender& operator=(const SdlRender&) = delete;

    // Everything drawn until EndPaint stays inside `rect` (the part being repainted).
    void BeginPaint(const RECT& rect);
    void EndPaint();
    ScaleFactor Scale() const { return scale_; }

    void SetFonts(const std::vector<TFontInfo>& fonts) override;
    int GetFontLineHeight(int font) override;
    SIZE MeasureText(const std::wstring& text, int font, int size) override;
    bool GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) override;
    void DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                   const RECT& dest, const RECT& clip) override;
    void DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect, UINT format,
                  const RECT& clip, int size) override;
    int GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) override;
    int GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                               int frame) override;
    void DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                            const RECT& dest, const RECT& clip) override;
    void DrawFocusRing(const FocusRing& ring, const RECT& clip) override;

private:
    struct Picture {
        // The cache's, until the texture holds a copy; never there: missing or not decodable.
        PictureCache::Picture decoded;
        SDL_Texture* texture = nullptr;
        std::wstring res, restype;  // the variant taken, as the cache names it
        int factor = 1;             // the scale it was drawn for
        int width = 0, height = 0;  // in its own pixels; 0: none
    };
    struct ShownFrame {
        SDL_Texture* texture = nullptr;  // holds the frame last drawn
        int uploaded = -1;               // the frame the texture holds
    };
    // One open face for every size of a font file (a face of this font costs the better
    // part of a megabyte): it is set to the size wanted before each use.
    struct Face {
        TTF_Font* font = nullptr;
        int pixels = 0;  // the size it is set to
    };
    struct Font {
        Face* face = nullptr;  // null: no such font
        bool tried = false;
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    Picture& FindPicture(const std::wstring& res, const std::wstring& restype);
    // The font at `size` layout pixels high (0: its own size), opened at the device size.
    TTF_Font* OpenFont(int index, int size = 0);
    // `wrapWidth` in device pixels.
    const CachedText* RenderText(const std::wstring& text, int font, int size, DWORD color,
                                 int wrapWidth, UINT format);
    // Sets the renderer's clip to clip ∩ the part being painted; false when that is empty.
    bool SetClip(const RECT& clip);
    // Layout units to device pixels.
    SDL_Rect Device(const RECT& r) const;
    void ClearTextCache();

    SDL_Renderer* renderer_;
    HINSTANCE module_;
    std::vector<TFontInfo> fontInfo_;
    ScaleFactor scale_;
    std::map<std::pair<int, int>, Font> fonts_;  // by index and device size
    // By file, face index and whether it is emboldened.
    std::map<std::tuple<std::string, int, bool>, Face> faces_;
    std::map<std::wstring, Picture> pictures_;
    GifAnimations<ShownFrame> animations_;
    std::map<std::string, CachedText> texts_;
    // The focus ring's picture, for the box and shape it was made for.
    SDL_Texture* ring_ = nullptr;
    std::tuple<int, int, bool> ringKey_{0, 0, false};
    RECT paint_{};
    bool painting_ = false;
};

}  // namespace toolkit
