// How a component of a Windows path finds its entry in a Linux folder: the entry of that
// exact name when the name is a valid Windows name, else the first valid case-insensitive
// match in name order, else the entry whose alias it is (windows_names.h).
#pragma once

#include <time.h>

#include <string>

namespace platform {

// The matching entry of `folder` for `wanted`, or `wanted` itself when nothing matches.
std::string MatchEntry(int folder, const std::string& wanted);

// The same without trying the exact name first: for a caller that just found it missing.
// A case-insensitive match is remembered, per thread, for a folder that has stayed
// unchanged for a while (its entries then still are what they were), so that a path spelled
// "C:\Users" in a prefix holding "users" doesn't read drive_c on every call.
std::string MatchByListing(int folder, const std::string& wanted);

// The entry whose alias `wanted` is (the folder is read only for a name shaped like one), or
// `wanted` itself: for a caller that takes a name only as a listing spells it.
std::string MatchAlias(int folder, const std::string& wanted);

// The match remembered for `wanted` in `folder`, when the folder is unchanged since: then
// the name as spelled is still missing and `name` is what MatchByListing would find.
bool RememberedMatch(int folder, const std::string& wanted, std::string* name);

// File system times are coarse: two changes within one tick can leave the same time. What is
// known of a folder changed within the last seconds is therefore never trusted later.
bool SettledSince(const struct timespec& time);

}  // namespace platform
