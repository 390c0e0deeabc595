// Text rules of the model that need no render: what counts as blank, and how a line too
// long for its place gives way.
#pragma once

#include <functional>
#include <string>

namespace toolkit {

// Spaces that draw nothing: the ASCII one and the ideographic one (U+3000) the layout pads
// its links with.
constexpr const wchar_t* kBlankCharacters = L" \u3000";

// `text` with the path in it (from a drive "C:\" or a "/" at the start of a word, up to the
// end of the last word with a separator in it) shortened in its middle: the folders after
// the first ones give way to "…" until `fits` accepts it ("C:\Users\…\rurez"). The first
// and the last part of the path always stay; when nothing fits, the shortest form is
// answered. A text without a path of three or more parts comes back as it is.
std::wstring ShortenPathToFit(const std::wstring& text,
                              const std::function<bool(const std::wstring&)>& fits);

}  // namespace toolkit
