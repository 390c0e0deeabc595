// Finding the decoder folder and judging whether it holds the twelve decoder files, each
// checked against the payload archive's own record of it.
#pragma once

#include <string>
#include <vector>

#include "Payload.h"

struct DetectionResult {
    bool found;     // one of the candidate folders exists
    bool complete;  // the first existing candidate holds all twelve files, each intact
};

// What one decoder file on disk is, judged against its payload record.
enum DecoderState {
    DECODER_OK = 0,   // a regular file with the record's size and CRC-32
    DECODER_MISSING,  // nothing by that name
    DECODER_DAMAGED,  // something else: other size or bytes, a folder, a link, unreadable, or
                      // a file the payload has no record of
};

struct DecoderCheck {
    std::string file;  // as stored in the payload: "Rpl/Codecs/cook.dll"
    DecoderState state;
};

// Detection with every decoder checked, for a caller that shows each file.
struct DetectionReport {
    DetectionResult result;
    std::string folder;                  // the candidate judged; empty when none exists
    std::vector<DecoderCheck> decoders;  // all twelve, in check order (all missing when no
                                         // candidate exists)
};

// The candidates, in order: preferredFolder (an empty one counts as missing), then
// "C:\Program Files\Common Files\rurez" and "C:\Program Files (x86)\Common Files\rurez".
// Only the first that exists is judged, even when a later one would be complete. Detection
// only reads; it never fails, and whatever can't be confirmed counts as missing.
DetectionResult DetectInstallation(std::string preferredFolder, const PayloadManifest& payload);
DetectionReport DetectInstallationReport(std::string preferredFolder,
                                         const PayloadManifest& payload);
// The same against the running executable's own payload (OwnPayloadManifest).
DetectionResult DetectInstallation(std::string preferredFolder);

// True when all twelve decoder files below folder are intact; stops at the first that isn't.
bool IsInstallationComplete(std::string folder, const PayloadManifest& payload);
bool IsInstallationComplete(std::string folder);
// One decoder file (stored name) below folder against its record.
DecoderState CheckDecoder(const std::string& folder, const std::string& storedName,
                          const PayloadManifest& payload);
