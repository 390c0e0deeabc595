// The data of one entry, from the archive layer to the output file.
#include <zlib.h>

#include <cstring>
#include <memory>

#include "ReaderInternal.h"
#include "TraditionalCrypt.h"

namespace {

const uInt kBufferSize = ARCHIVE_WRITE_BUFFER_SIZE;
const int kEncryptionHeaderSize = 12;

bool IsSet(const FILETIME& time) { return time.dwLowDateTime || time.dwHighDateTime; }

// A null file only checks the data: nothing is written and no time is set.
void SetItemTimes(HANDLE file, const ArchiveItem& item) {
    if (!file) return;
    SetFileTime(file, IsSet(item.creationTime) ? &item.creationTime : nullptr,
                IsSet(item.accessTime) ? &item.accessTime : nullptr,
                IsSet(item.writeTime) ? &item.writeTime : nullptr);
}

bool WriteAll(HANDLE file, const unsigned char* data, uInt count) {
    if (!file) return true;
    DWORD written = 0;
    return WriteFile(file, data, count, &written, nullptr) != FALSE;
}

unsigned char* WriteBuffer(ArchiveReader* reader) {
    if (!reader->writeBuffer) reader->writeBuffer.reset(new unsigned char[kBufferSize]);
    return reader->writeBuffer.get();
}

// Plain entries: minizip stores or inflates and checks the CRC-32 when the entry is closed.
int32_t CopyPlain(ArchiveReader* reader, const ArchiveItem& item, const ArchiveEntryFacts& facts,
                  HANDLE file) {
    if (unzOpenCurrentFile(reader->archive) != UNZ_OK) return ARCHIVE_ERR_INFLATE;
    unsigned char* buffer = WriteBuffer(reader);
    int32_t result = ARCHIVE_OK;
    for (uint64_t delivered = 0; delivered < facts.uncompressedSize;) {
        int count = unzReadCurrentFile(reader->archive, buffer, kBufferSize);
        if (count <= 0) {  // an error, or the data ended before its declared size
            result = ARCHIVE_ERR_INFLATE;
            break;
        }
        if (!WriteAll(file, buffer, static_cast<uInt>(count))) {
            result = ARCHIVE_ERR_WRITE;
            break;
        }
        delivered += static_cast<uint64_t>(count);
    }
    if (result == ARCHIVE_OK) SetItemTimes(file, item);
    // Data that doesn't match its CRC-32 is a failure: it must not replace a good file.
    if (unzCloseCurrentFile(reader->archive) == UNZ_CRCERROR && result == ARCHIVE_OK)
        result = ARCHIVE_ERR_INFLATE;
    return result;
}

// Encrypted entries (general-purpose bit 0): read raw, decrypted with the empty password,
// then stored or inflated here. Needs its own input buffer besides the write buffer.
class EncryptedEntry {
public:
    EncryptedEntry(ArchiveReader* reader, const ArchiveEntryFacts& facts)
        : reader_(reader), facts_(facts) {
        TraditionalCryptInit(&crypt_, "");
        memset(&stream_, 0, sizeof stream_);
    }
    ~EncryptedEntry() {
        if (inflating_) inflateEnd(&stream_);
    }

    int32_t Copy(const ArchiveItem& item, HANDLE file) {
        int32_t result = CheckHeader();
        if (result == ARCHIVE_OK)
            result = facts_.method == 0 ? CopyStored(file) : CopyDeflated(file);
        if (result == ARCHIVE_OK && crc_ != facts_.crc) result = ARCHIVE_ERR_INFLATE;
        if (result == ARCHIVE_OK) SetItemTimes(file, item);
        return result;
    }

private:
    // Up to size decrypted bytes of the raw data; 0 at its end, negative on a read error.
    int ReadDecrypted(unsigned char* into, uInt size) {
        int count = unzReadCurrentFile(reader_->archive, into, size);
        for (int i = 0; i < count; ++i) into[i] = TraditionalCryptDecode(&crypt_, into[i]);
        return count;
    }

    int32_t CheckHeader() {
        unsigned char header[kEncryptionHeaderSize];
        int have = 0;
        while (have < kEncryptionHeaderSize) {
            int count = ReadDecrypted(header + have, kEncryptionHeaderSize - have);
            if (count <= 0) return ARCHIVE_ERR_INFLATE;
            have += count;
        }
        unsigned char check =
            (facts_.flags & 0x08) ? (facts_.dosDateTime >> 8) & 0xff : (facts_.crc >> 24) & 0xff;
        return header[kEncryptionHeaderSize - 1] == check ? ARCHIVE_OK : ARCHIVE_ERR_PASSWORD;
    }

    bool Deliver(HANDLE file, const unsigned char* data, uInt count) {
        crc_ = crc32(crc_, data, count);
        delivered_ += count;
        return WriteAll(file, data, count);
    }

    int32_t CopyStored(HANDLE file) {
        unsigned char* buffer = WriteBuffer(reader_);
        while (delivered_ < facts_.uncompressedSize) {
            int count = ReadDecrypted(buffer, kBufferSize);
            if (count <= 0) return ARCHIVE_ERR_INFLATE;
            if (!Deliver(file, buffer, static_cast<uInt>(count))) return ARCHIVE_ERR_WRITE;
        }
        return delivered_ == facts_.uncompressedSize ? ARCHIVE_OK : ARCHIVE_ERR_INFLATE;
    }

    int32_t CopyDeflated(HANDLE file) {
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return ARCHIVE_ERR_INFLATE;
        inflating_ = true;
        std::unique_ptr<unsigned char[]> input(new unsigned char[kBufferSize]);
        unsigned char* output = WriteBuffer(reader_);
        while (delivered_ < facts_.uncompressedSize) {
            if (stream_.avail_in == 0) {
                int count = ReadDecrypted(input.get(), kBufferSize);
                if (count <= 0) return ARCHIVE_ERR_INFLATE;
                stream_.next_in = input.get();
                stream_.avail_in = static_cast<uInt>(count);
            }
            uint64_t remaining = facts_.uncompressedSize - delivered_;
            stream_.next_out = output;
            stream_.avail_out =
                remaining < kBufferSize ? static_cast<uInt>(remaining) : kBufferSize;
            int status = inflate(&stream_, Z_SYNC_FLUSH);
            uInt produced = static_cast<uInt>(stream_.next_out - output);
            if (produced > 0 && !Deliver(file, output, produced)) return ARCHIVE_ERR_WRITE;
            if (status == Z_STREAM_END) break;
            if (status != Z_OK && status != Z_BUF_ERROR) return ARCHIVE_ERR_INFLATE;
            if (status == Z_BUF_ERROR && produced == 0 && stream_.avail_in != 0)
                return ARCHIVE_ERR_INFLATE;
        }
        return delivered_ == facts_.uncompressedSize ? ARCHIVE_OK : ARCHIVE_ERR_INFLATE;
    }

    ArchiveReader* reader_;
    const ArchiveEntryFacts& facts_;
    TraditionalCrypt crypt_;
    z_stream stream_;
    bool inflating_ = false;
    uint64_t delivered_ = 0;
    uLong crc_ = 0;
};

}  // namespace

int32_t CopyEntryData(ArchiveReader* reader, const ArchiveItem& item,
                      const ArchiveEntryFacts& facts, HANDLE file) {
    if (!(facts.flags & 0x01)) return CopyPlain(reader, item, facts, file);
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(reader->archive, &method, &level, 1) != UNZ_OK)
        return ARCHIVE_ERR_INFLATE;
    int32_t result = EncryptedEntry(reader, facts).Copy(item, file);
    unzCloseCurrentFile(reader->archive);
    return result;
}
