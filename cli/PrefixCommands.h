// The commands over every Wine prefix a user has (Linux only: on Windows drive C: is the
// system's): "list" and "status --all", and Steam's prefix of a game named by its app id.
#pragma once

#include <string>

// Prints the prefixes found (a line each, or one JSON object); EXIT_DONE.
int ListPrefixes(bool json);

// The decoder folder's state in every prefix found, a line or an object each; the exit code
// is the worst state's: failed (1), then not found (4), incomplete (3), complete (0). Not
// found (4) when there is no prefix at all.
int StatusOfAllPrefixes(bool json);

// The prefix Steam made for the game appId (digits) in any of its library folders, into
// *prefix; false with why in *problem when there is none.
bool FindSteamAppPrefix(const std::string& appId, std::string* prefix, std::string* problem);

// Says that --steam-app found nothing: one line on standard error and, with --json, the
// failure's object on standard output.
void ShowPrefixFailure(const std::string& problem, bool json);
