#include "sdl_render.h"

#include <algorithm>
#include <cwctype>

#include "UIFocusRing.h"
#include "display_scale.h"
#include "font_lookup.h"
#include "sdl_pictures.h"
#include "UIValues.h"

namespace toolkit {

namespace {

// The layout names faces as Chinese Windows does; fontconfig picks the packaged match.
constexpr const char* kFontLanguage = "zh-cn";
// Rendered texts kept for reuse; a window shows a few dozen at most.
constexpr size_t kTextCacheLimit = 128;

void PrepareTexture(SDL_Texture* texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

}  // namespace

SdlRender::SdlRender(SDL_Renderer* renderer, HINSTANCE module, ScaleFactor scale)
    : renderer_(renderer),
      module_(module),
      scale_(scale),
      animations_(module, scale, MakeGifFrameDecoder) {
    if (!TTF_WasInit()) TTF_Init();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRender::~SdlRender() {
    ClearTextCache();
    if (ring_) SDL_DestroyTexture(ring_);
    for (auto& [key, picture] : pictures_) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
    }
    animations_.ForEach([](auto& animation) {
        if (animation.shown.texture) SDL_DestroyTexture(animation.shown.texture);
    });
    for (auto& [key, face] : faces_)
        if (face.font) TTF_CloseFont(face.font);
}

SDL_Rect SdlRender::Device(const RECT& r) const {
    const RECT d = scale_.ToDevice(r);
    return {d.left, d.top, d.right - d.left, d.bottom - d.top};
}

void SdlRender::BeginPaint(const RECT& rect) {
    paint_ = rect;
    painting_ = true;
}

void SdlRender::EndPaint() {
    painting_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlRender::SetClip(const RECT& clip) {
    RECT r = painting_ ? Intersect(clip, paint_) : clip;
    if (IsEmpty(r)) return false;
    SDL_Rect sdl = Device(r);
    SDL_RenderSetClipRect(renderer_, &sdl);
    return true;
}

// ---- Fonts and text ----------------------------------------------------------------------

void SdlRender::SetFonts(const std::vector<TFontInfo>& fonts) {
    bool same = fonts.size() == fontInfo_.size();
    for (size_t i = 0; same && i < fonts.size(); ++i)
        same = fonts[i].face == fontInfo_[i].face && fonts[i].size == fontInfo_[i].size &&
               fonts[i].bold == fontInfo_[i].bold;
    if (same) return;
    ClearTextCache();
    for (auto& [key, face] : faces_)
        if (face.font) TTF_CloseFont(face.font);
    faces_.clear();
    fontInfo_ = fonts;
    fonts_.clear();
}

TTF_Font* SdlRender::OpenFont(int index, int size) {
    if (index < 0 || static_cast<size_t>(index) >= fontInfo_.size()) return nullptr;
    const TFontInfo& info = fontInfo_[index];
    const int pixels = scale_.ToDevice(std::max(1, size > 0 ? size : info.size));
    Font& slot = fonts_[{index, pixels}];
    if (!slot.tried) {
        slot.tried = true;
        FontFile file;
        if (!FindFontFile(info.face, kFontLanguage, info.bold, &file)) return nullptr;
        // A face without a bold of its own is emboldened as it is drawn.
        const bool embolden = info.bold && !file.boldFace;
        Face& face = faces_[{file.path, file.index, embolden}];
        if (!face.font) {
            // The layout's size is the character height in pixels: at 72 dpi a point is a
            // pixel. Read through the file rather than mapped: the kernel maps the pages
            // around each one touched, which made most of the 5 MB face count as the
            // process's memory for the few dozen glyphs a window draws.
            face.font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
            if (!face.font) return nullptr;
            face.pixels = pixels;
            if (embolden) TTF_SetFontStyle(face.font, TTF_STYLE_BOLD);
            // Normal hinting: crisp at these small sizes, and light hinting (FreeType's
            // autohinter on this face) costs three times as long per glyph.
            TTF_SetFontHinting(face.font, TTF_HINTING_NORMAL);
        }
        slot.face = &face;
    }
    if (!slot.face || !slot.face->font) return nullptr;
    if (slot.face->pixels != pixels && TTF_SetFontSize(slot.face->font, pixels) == 0)
        slot.face->pixels = pixels;
    return slot.face->font;
}

int SdlRender::GetFontLineHeight(int font) {
    if (TTF_Font* f = OpenFont(font)) return scale_.ToLayoutSize({TTF_FontHeight(f), 0}).cx;
    if (font >= 0 && static_cast<size_t>(font) < fontInfo_.size()) return fontInfo_[font].size;
    return 12;
}

SIZE SdlRender::MeasureText(const std::wstring& text, int font, int size) {
    TTF_Font* f = OpenFont(font, size);
    int w = 0, h = 0;
    if (!f || text.empty() || TTF_SizeUTF8(f, WideToUtf8(text).c_str(), &w, &h) != 0) return {0, 0};
    // Rounded up: what is measured to fit must fit at the device size too.
    return {scale_.ToLayoutCeil(w), scale_.ToLayoutCeil(h)};
}

void SdlRender::ClearTextCache() {
    for (auto& [key, text] : texts_)
        if (text.texture) SDL_DestroyTexture(text.texture);
    texts_.clear();
}

const SdlRender::CachedText* SdlRender::RenderText(const std::wstring& text, int font, int size,
                                                   DWORD color, int wrapWidth, UINT format) {
    const std::string utf8 = WideToUtf8(text);
    std::string key = utf8;
    key += '\0';
    key += std::to_string(font) + ":" + std::to_string(size) + ":" +
           std::to_string(color & 0xFFFFFF) + ":" + std::to_string(wrapWidth) + ":" +
           std::to_string(format);
    auto it = texts_.find(key);
    if (it != texts_.end()) return &it->second;

    TTF_Font* f = OpenFont(font, size);
    if (!f) return nullptr;
    // Text takes the colour's red, green and blue; its alpha is not applied.
    const SDL_Color c{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                      static_cast<Uint8>(color), 255};
    SDL_Surface* surface = nullptr;
    if (wrapWidth > 0) {
        TTF_SetFontWrappedAlign(f, (format & DT_CENTER)  ? TTF_WRAPPED_ALIGN_CENTER
                                   : (format & DT_RIGHT) ? TTF_WRAPPED_ALIGN_RIGHT
                                                         : TTF_WRAPPED_ALIGN_LEFT);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), c, wrapWidth);
    } else {
        surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), c);
    }
    if (!surface) return nullptr;
    CachedText entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (!entry.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    if (texts_.size() >= kTextCacheLimit) ClearTextCache();
    return &texts_.emplace(std::move(key), entry).first->second;
}

void SdlRender::DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect,
                         UINT format, const RECT& clip, int size) {
    if (text.empty() || IsEmpty(rect)) return;
    // Placed in device pixels, so that text at a scale factor sits as it does at 1.
    const SDL_Rect box = Device(rect);
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    const CachedText* rendered = RenderText(text, font, size, color, wrap ? box.w : 0, format);
    if (!rendered) return;

    int x = box.x;
    if (format & DT_CENTER)
        x = box.x + (box.w - rendered->width) / 2;
    else if (format & DT_RIGHT)
        x = box.x + box.w - rendered->width;
    int y = box.y;
    if (format & DT_VCENTER) y = box.y + (box.h - rendered->height) / 2;

    // Text never leaves its rectangle: a text too long for its label is cut at the edges.
    if (!SetClip(Intersect(clip, rect))) return;
    const SDL_Rect dst{x, y, rendered->width, rendered->height};
    SDL_RenderCopy(renderer_, rendered->texture, nullptr, &dst);
}

// ---- Pictures -----------------------------------------------------------------------------

SdlRender::Picture& SdlRender::FindPicture(const std::wstring& res, const std::wstring& restype) {
    const std::wstring key = PictureKey(res, restype);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second;
    Picture picture;
    const PictureName variant = ScaledPicture(module_, {res, restype}, scale_, &picture.factor);
    picture.res = variant.first;
    picture.restype = variant.second;
    picture.decoded = SharedPictures().Find(module_, variant);
    if (picture.decoded) {
        picture.width = picture.decoded->width;
        picture.height = picture.decoded->height;
    }
    return pictures_.emplace(key, std::move(picture)).first->second;
}

bool SdlRender::GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) {
    const Picture& picture = FindPicture(res, restype);
    if (picture.width == 0) return false;
    // In layout units: a picture drawn for factor 2 is twice the size it stands for.
    if (size) *size = {picture.width / picture.factor, picture.height / picture.factor};
    return true;
}

void SdlRender::DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                          const RECT& dest, const RECT& clip) {
    if (IsEmpty(source) || IsEmpty(dest)) return;
    Picture& picture = FindPicture(res, restype);
    if (!picture.texture) {
        if (!picture.decoded) return;
        SDL_Surface* surface = SurfaceOver(*picture.decoded);
        if (!surface) return;
        picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
        if (!picture.texture) return;
        PrepareTexture(picture.texture);
        // The texture is a copy: the decoded picture needn't stay in memory twice.
        picture.decoded.reset();
        SharedPictures().Forget(module_, {picture.res, picture.restype});
    }
    if (!SetClip(clip)) return;
    // The part in the picture's own pixels, scaled (down, unless no larger picture exists)
    // to the part of the screen it covers.
    const int k = picture.factor;
    const SDL_Rect src{source.left * k, source.top * k, (source.right - source.left) * k,
                       (source.bottom - source.top) * k};
    const SDL_Rect dst = Device(dest);
    SDL_RenderCopy(renderer_, picture.texture, &src, &dst);
}

// ---- Animations ---------------------------------------------------------------------------

int SdlRender::GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) {
    return animations_.FrameCount(res, restype);
}

int SdlRender::GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                                      int frame) {
    return animations_.FrameDelay(res, restype, frame);
}

void SdlRender::DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                                   const RECT& dest, const RECT& clip) {
    if (frame < 0 || IsEmpty(dest)) return;
    auto& animation = animations_.Find(res, restype);
    if (!animation.composer) return;
    const int w = animation.composer->Info().width, h = animation.composer->Info().height;
    ShownFrame& shown = animation.shown;
    if (shown.uploaded != frame) {
        // Frames the decoder couldn't make (a file cut short) are not drawn.
        const uint32_t* pixels = animation.composer->Frame(frame);
        if (!pixels) return;
        if (!shown.texture) {
            // One texture per animation, refilled when the frame changes.
            shown.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!shown.texture) return;
            PrepareTexture(shown.texture);
        }
        SDL_UpdateTexture(shown.texture, nullptr, pixels, w * 4);
        shown.uploaded = frame;
    }
    if (!SetClip(clip)) return;
    const SDL_Rect dst = Device(dest);
    SDL_RenderCopy(renderer_, shown.texture, nullptr, &dst);
}

void SdlRender::DrawFocusRing(const FocusRing& ring, const RECT& clip) {
    if (IsEmpty(ring.rect) || !SetClip(clip)) return;
    const SDL_Rect r = Device(ring.rect);
    const std::tuple<int, int, bool> key{r.w, r.h, ring.round};
    if (!ring_ || ringKey_ != key) {
        if (ring_) SDL_DestroyTexture(ring_);
        ring_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  r.w, r.h);
        if (!ring_) return;
        SDL_SetTextureBlendMode(ring_, SDL_BLENDMODE_BLEND);
        const std::vector<uint8_t> mask = FocusRingMask(r.w, r.h, ring.round, scale_);
        std::vector<uint32_t> pixels(mask.size());
        for (size_t i = 0; i < mask.size(); ++i)
            pixels[i] = (uint32_t(mask[i]) << 24) | (kFocusRingColor & 0xFFFFFF);
        SDL_UpdateTexture(ring_, nullptr, pixels.data(), r.w * 4);
        ringKey_ = key;
    }
    SDL_RenderCopy(renderer_, ring_, nullptr, &r);
}

}  // namespace toolkit
