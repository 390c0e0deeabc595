#include "Detection.h"

#include <zlib.h>

#include <memory>

#include "DecoderFiles.h"
#include "FolderRule.h"
#include "shlwapi.h"

namespace {

const size_t kReadChunk = 64 * 1024;

bool Exists(const std::string& path) { return PathFileExistsA(path.c_str()) != FALSE; }

// The first existing candidate, or empty.
std::string FirstExistingCandidate(const std::string& preferredFolder) {
    const std::string candidates[] = {preferredFolder, "C:\\Program Files\\Common Files\\rurez",
                                      "C:\\Program Files (x86)\\Common Files\\rurez"};
    for (const std::string& candidate : candidates) {
        // A link, junction or mount point in a candidate's place is no folder to judge: repair
        // and restore refuse it as well.
        if (!candidate.empty() && Exists(candidate) && !IsLinkInPlace(candidate)) return candidate;
    }
    return std::string();
}

// Reads the file through and compares; stops as soon as it holds more than the record says.
bool ContentMatches(const std::string& path, const PayloadRecord& record) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadChunk]);
    uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    bool readable = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.get(), kReadChunk, &got, nullptr)) {
            readable = false;
            break;
        }
        if (got == 0) break;
        total += got;
        // A file longer than its record can't match, so the rest stays unread. With a record of
        // 100,000 bytes, a 5 MB file ends here on the second chunk, at 131,072.
        if (total > record.size) break;
        crc = crc32(crc, buffer.get(), got);
    }
    CloseHandle(file);
    // The size test also rejects the early stop above, where crc lacks the last chunk.
    return readable && total == record.size && static_cast<uint32_t>(crc) == record.crc;
}

// A decoder is judged as repair and restore see it: reached from the folder with no link on
// the way, and a folder or a link in its place is not the decoder, whatever it leads to.
DecoderState CheckDecoder(const FolderRule& rule, const std::string& storedName,
                          const PayloadManifest& payload) {
    if (!rule.Usable()) return DECODER_MISSING;  // no folder there to hold it
    const std::string path = rule.Folder() + "\\" + StoredNameToRelativePath(storedName);
    switch (rule.Inspect(path)) {
        case ENTRY_MISSING:
            return DECODER_MISSING;
        case ENTRY_FILE:
            break;
        default:
            return DECODER_DAMAGED;
    }
    const PayloadRecord* record = payload.Find(storedName);
    if (!record || !ContentMatches(path, *record)) return DECODER_DAMAGED;
    return DECODER_OK;
}

}  // namespace

DecoderState CheckDecoder(const std::string& folder, const std::string& storedName,
                          const PayloadManifest& payload) {
    return CheckDecoder(FolderRule(folder), storedName, payload);
}

bool IsInstallationComplete(std::string folder, const PayloadManifest& payload) {
    const FolderRule rule(folder);
    for (const std::string& file : DecoderFileNames()) {
        if (CheckDecoder(rule, file, payload) != DECODER_OK) return false;
    }
    return true;
}

bool IsInstallationComplete(std::string folder) {
    return IsInstallationComplete(std::move(folder), OwnPayloadManifest());
}

DetectionResult DetectInstallation(std::string preferredFolder, const PayloadManifest& payload) {
    const std::string folder = FirstExistingCandidate(preferredFolder);
    if (folder.empty()) return DetectionResult{false, false};
    return DetectionResult{true, IsInstallationComplete(folder, payload)};
}

DetectionResult DetectInstallation(std::string preferredFolder) {
    return DetectInstallation(std::move(preferredFolder), OwnPayloadManifest());
}

DetectionReport DetectInstallationReport(std::string preferredFolder,
                                         const PayloadManifest& payload) {
    DetectionReport report{
        DetectionResult{false, false}, FirstExistingCandidate(preferredFolder), {}};
    report.result.found = !report.folder.empty();
    bool complete = report.result.found;
    const FolderRule rule(report.folder);
    for (const std::string& file : DecoderFileNames()) {
        const DecoderState state =
            report.result.found ? CheckDecoder(rule, file, payload) : DECODER_MISSING;
        complete = complete && state == DECODER_OK;
        report.decoders.push_back(DecoderCheck{file, state});
    }
    report.result.complete = complete;
    return report;
}
