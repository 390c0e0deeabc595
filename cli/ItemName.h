// How the commands spell an item of the decoder folder, in lines and in JSON alike: its path
// relative to the folder, in UTF-8, with "/" between the parts and nothing before or after
// ("Rpl/Codecs/cook.dll", a folder "Rpl/Codecs"), the way status names the decoders.
#pragma once

#include <string>

// engineName as a run reports it: a stored name ("Rpl/Codecs/", "Rpl/Codecs/cook.dll") or
// a path relative to the folder (".\Rpl\Codecs\cook.dll"), in the ANSI code page.
std::string ItemName(const std::string& engineName);
