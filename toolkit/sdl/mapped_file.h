// Read-only files mapped into memory for the life of the process (font files): the pages
// are shared with every other program using them and read only when touched.
#pragma once

#include <string>

#include "resource_bytes.h"

namespace toolkit {

// The whole file, mapped once per path; empty when it can't be opened or mapped.
Bytes MappedFile(const std::string& path);

}  // namespace toolkit
