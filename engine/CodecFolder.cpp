/*
 * Maps the system's major version to one of two fixed folder paths.
 */
#include "CodecFolder.h"

#include "windows.h"

namespace {

const char* const kFolderSinceVista = "C:\\Users\\Public\\rurez";
const char* const kFolderBeforeVista = "C:\\Documents and Settings\\All Users\\rurez";

}  // namespace

std::string ChooseCodecFolder() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // A failed query counts as version 0, which selects the older folder.
    if (!GetVersionExA(&version)) version.dwMajorVersion = 0;
    return version.dwMajorVersion >= 6 ? kFolderSinceVista : kFolderBeforeVista;
}
