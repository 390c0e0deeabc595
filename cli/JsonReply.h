// The one JSON object a command prints with --json, whatever the outcome:
//   {"schema": 1, "ok": true|false, ...the command's fields...}
// and when it failed also "error", one line that says why (what standard error says).
// "schema" changes only when a field changes meaning or goes away.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

constexpr int kJsonSchema = 1;

// Prints {"schema", "ok", fields...} on standard output. fields is an object.
void PrintJsonReply(bool ok, const Json& fields);
// Prints {"schema", "ok": false, "error": error, fields...}.
void PrintJsonFailure(const std::string& error, const Json& fields = Json::object());

// A text, or null for an empty one.
Json TextOrNull(const std::string& text);
