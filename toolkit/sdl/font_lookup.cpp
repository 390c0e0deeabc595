/*
 * Asks fontconfig for the file that best fits a face, language and weight, and remembers each
 * answer by those three. WarmUpFontLookup may start the slow FcInit on another thread; the first
 * lookup that misses the cache collects that work and waits for it, and without a warm-up it
 * initialises fontconfig itself. The warm-up future and the cache each have their own mutex, so
 * lookups may come from several threads.
 */
#include "font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <map>
#include <mutex>
#include <tuple>

#include "UIValues.h"

namespace toolkit {

namespace {

std::mutex g_mutex;
std::future<bool> g_warmUp;  // guarded by g_mutex

bool Initialise() {
    std::future<bool> pending;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Moving the future out lets the wait happen without holding g_mutex. Later callers find
        // it invalid and go straight to FcInit, which does nothing more once the configuration is
        // loaded.
        pending = std::move(g_warmUp);
    }
    if (pending.valid()) pending.wait();
    return FcInit() == FcTrue;
}

bool Match(const std::wstring& face, const char* lang, bool bold, FontFile* out);

}  // namespace

void WarmUpFontLookup() {
    std::lock_guard<std::mutex> lock(g_mutex);
    static bool started = false;
    if (started) return;
    started = true;
    g_warmUp = std::async(std::launch::async, [] { return FcInit() == FcTrue; });
}

bool FindFontFile(const std::wstring& face, const char* lang, bool bold, FontFile* out) {
    static std::mutex cacheMutex;
    static std::map<std::tuple<std::wstring, std::string, bool>, std::pair<bool, FontFile>> cache;
    const auto key = std::make_tuple(face, std::string(lang ? lang : ""), bold);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            if (it->second.first) *out = it->second.second;
            return it->second.first;
        }
    }
    FontFile file;
    // The match runs without the cache lock, so two threads missing the same key may both do it
    // and store their answers in turn. Failures are stored too, and leave *out untouched.
    const bool found = Initialise() && Match(face, lang, bold, &file);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache[key] = {found, file};
    if (found) *out = file;
    return found;
}

namespace {

bool Match(const std::wstring& face, const char* lang, bool bold, FontFile* out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string family = WideToUtf8(face);
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang && *lang) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made: the first applies the
    // configuration's rules, such as family aliases, and the second fills in properties still
    // unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to match, so the path is copied before match is destroyed.
        out->path = reinterpret_cast<const char*>(file);
        int index = 0;
        out->index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        // A face without bold comes back with the bold weight asked for and embolden set:
        // fontconfig leaves the emboldening to the renderer.
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcBool embolden = FcFalse;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        out->boldFace = weight >= FC_WEIGHT_BOLD && !embolden;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

}  // namespace toolkit
