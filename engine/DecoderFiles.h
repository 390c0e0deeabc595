// The decoder files the payload carries, as the engine names them: one list, generated from
// payload/entries.list, shared with the payload packing and the tests.
#pragma once

#include <string>
#include <vector>

// The payload's entries in archive order, as stored: "Rpl/Codecs/cook.dll", "Rpl/".
const std::vector<std::string>& PayloadEntryNames();
// The twelve decoder files (the entries that are files), in the order detection checks them,
// as stored names.
const std::vector<std::string>& DecoderFileNames();
// A stored name as a Windows path below a folder: "Rpl/Codecs/cook.dll" gives
// "Rpl\Codecs\cook.dll"; a folder entry loses its final separator ("Rpl/" gives "Rpl").
std::string StoredNameToRelativePath(const std::string& stored);
