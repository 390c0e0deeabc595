/*
 * Runs the commands that look over the discovered Wine prefixes and finds the one Steam made for a
 * game. Both listing commands start from the same discovery, then build either a JSON array or
 * lines of text and print it in one go at the end. The status command also switches the process to
 * each prefix in turn, so it has to put WINEPREFIX back before it reports.
 */
#include "PrefixCommands.h"

#include <stdlib.h>

#include <vector>

#include "CodecFolder.h"
#include "Commands.h"
#include "Console.h"
#include "Discovery.h"
#include "ExitCodes.h"
#include "JsonReply.h"
#include "Output.h"
#include "WideUtf8.h"
#include "prefix_option.h"

namespace {

// Where a prefix was found, for a line: "Steam app 620, /home/me/.steam/steam/steamapps".
std::string WhereFound(const prefixes::FoundPrefix& found) {
    std::string where = found.source;
    if (!found.steamApp.empty()) where += " app " + found.steamApp;
    return found.foundIn.empty() ? where : where + ", " + found.foundIn;
}

Json PlaceFields(const prefixes::FoundPrefix& found) {
    return {{"prefix", found.path},
            {"source", found.source},
            {"found_in", TextOrNull(found.foundIn)},
            {"steam_app", TextOrNull(found.steamApp)}};
}

std::string Padded(std::string word, size_t width) {
    // Pads but never cuts: at width 12 "failed" gains six spaces, and a word of 12 or more stays
    // as it is.
    if (word.size() < width) word.append(width - word.size(), ' ');
    return word;
}

// Exit codes from the best to the worst.
int Rank(int exitCode) {
    // The codes' own numbers don't follow severity: failed is 1, yet must outrank not found (4)
    // and incomplete (3). Any code not named here ranks as failed.
    switch (exitCode) {
        case EXIT_DONE:
            return 0;
        case EXIT_INCOMPLETE:
            return 1;
        case EXIT_NOT_FOUND:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

int ListPrefixes(bool json) {
    const auto found = prefixes::DiscoverPrefixes(prefixes::DiscoveryPlaces::FromEnvironment());
    if (json) {
        Json list = Json::array();
        for (const auto& prefix : found) list.push_back(PlaceFields(prefix));
        PrintJsonReply(true, {{"prefixes", std::move(list)}});
        return EXIT_DONE;
    }
    std::string text;
    for (const auto& prefix : found) text += prefix.path + "  (" + WhereFound(prefix) + ")\n";
    if (found.empty()) text = "no Wine prefix found in the usual places\n";
    WriteOut(text);
    return EXIT_DONE;
}

int StatusOfAllPrefixes(bool json) {
    const auto found = prefixes::DiscoverPrefixes(prefixes::DiscoveryPlaces::FromEnvironment());
    const char* before = getenv("WINEPREFIX");
    // Copied because UseWinePrefix sets WINEPREFIX, which may invalidate the pointer getenv gave;
    // after that, before is only tested for null.
    const std::string oldPrefix = before ? before : "";

    int worst = found.empty() ? EXIT_NOT_FOUND : EXIT_DONE;
    size_t unchecked = 0;
    Json list = Json::array();
    std::string text;
    for (const auto& prefix : found) {
        StatusView view;
        std::string problem;
        // Stays failed unless the prefix can be selected, so a status is never collected from the
        // previous prefix.
        int code = EXIT_FAILED;
        if (UseWinePrefix(Utf8ToWide(prefix.path)))
            code = CollectStatus(ChooseCodecFolder(), &view, &problem);
        if (Rank(code) > Rank(worst)) worst = code;
        Json entry = PlaceFields(prefix);
        if (code == EXIT_FAILED) {
            ++unchecked;
            entry["ok"] = false;
            entry["error"] = problem;
            text += Padded("failed", 12) + prefix.path + ": " + problem + "\n";
        } else {
            entry["ok"] = true;
            // Named so that it outlives the loop; a temporary inside the range expression could be
            // destroyed before the first pass.
            const Json fields = StatusFields(view);
            // The entry keeps the path discovery gave as its "prefix".
            for (const auto& field : fields.items())
                if (field.key() != "prefix") entry[field.key()] = field.value();
            text += Padded(StatusWord(view), 12) + prefix.path + "  (" + WhereFound(prefix) + ")\n";
        }
        list.push_back(std::move(entry));
    }
    // A variable that was unset is removed again, not left behind as an empty one.
    if (before)
        setenv("WINEPREFIX", oldPrefix.c_str(), 1);
    else
        unsetenv("WINEPREFIX");

    if (json) {
        // Only failed checks make the reply a failure, as in "1 of 3 prefixes could not be
        // checked"; the list goes along either way.
        if (unchecked == 0)
            PrintJsonReply(true, {{"prefixes", std::move(list)}});
        else
            PrintJsonFailure(std::to_string(unchecked) + " of " + std::to_string(found.size()) +
                                 " prefixes could not be checked",
                             {{"prefixes", std::move(list)}});
    } else {
        if (found.empty()) SayError("no Wine prefix found in the usual places");
        WriteOut(text);
    }
    return worst;
}

bool FindSteamAppPrefix(const std::string& appId, std::string* prefix, std::string* problem) {
    const auto found =
        prefixes::SteamAppPrefixes(prefixes::DiscoveryPlaces::FromEnvironment(), appId);
    if (found.empty()) {
        *problem = "Steam has no Wine prefix for app " + appId +
                   " in any of its library folders (it makes one when the game first runs "
                   "with Proton)";
        return false;
    }
    *prefix = found.front().path;
    return true;
}

void ShowPrefixFailure(const std::string& problem, bool json) {
    ShowFailure(problem, json ? OutputForm::kJson : OutputForm::kLines, std::string());
}
