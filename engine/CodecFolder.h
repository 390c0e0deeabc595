// The decoder folder the engine works on, chosen by the system's major version: the public
// profile's folder from version 6 on, the all-users profile's before. The window and the
// command line both work on this one folder.
#pragma once

#include <string>

std::string ChooseCodecFolder();
