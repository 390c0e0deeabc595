/*
 * Builds each reply from an envelope, then appends the caller's fields in their given order and
 * prints the whole object in one write.
 */
#include "JsonReply.h"

#include "Console.h"

namespace {

void Print(const Json& value) {
    // Names that aren't valid UTF-8 are shown with U+FFFD rather than stop the output.
    WriteOut(value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

Json Envelope(bool ok) { return Json{{"schema", kJsonSchema}, {"ok", ok}}; }

}  // namespace

void PrintJsonReply(bool ok, const Json& fields) {
    Json reply = Envelope(ok);
    for (const auto& field : fields.items()) reply[field.key()] = field.value();
    Print(reply);
}

void PrintJsonFailure(const std::string& error, const Json& fields) {
    Json reply = Envelope(false);
    reply["error"] = error;
    // An "error" among the fields is skipped, so it can't replace the cause given; other repeated
    // keys would overwrite.
    for (const auto& field : fields.items())
        if (field.key() != "error") reply[field.key()] = field.value();
    Print(reply);
}

Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }
