// The data of one entry, from the archive layer to the output file, through one loop for
// every kind of entry: the raw bytes are decrypted (general-purpose bit 0), then inflated
// (method 8), then checked against the declared size and CRC-32.
#include <zlib.h>

#include <cstring>

#include "ReaderInternal.h"
#include "TraditionalCrypt.h"

namespace {

const uInt kBufferSize = ARCHIVE_BUFFER_SIZE;
const int kEncryptionHeaderSize = 12;

unsigned char* Buffer(std::unique_ptr<unsigned char[]>& buffer) {
    if (!buffer) buffer.reset(new unsigned char[kBufferSize]);
    return buffer.get();
}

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

// The current entry's data as it was before it was stored, piece by piece. The entry must
// have been opened raw in the archive layer.
class EntryStream {
public:
    EntryStream(ArchiveReader* reader, const ArchiveEntryFacts& facts)
        : reader_(reader), facts_(facts) {
        memset(&inflater_, 0, sizeof inflater_);
    }
    ~EntryStream() {
        if (inflating_) inflateEnd(&inflater_);
    }
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Consumes and checks the encryption header, and readies inflate.
    int32_t Begin() {
        if (facts_.flags & 0x01) {
            TraditionalCryptInit(&crypt_, "");  // the program never has a password
            decrypting_ = true;
            int32_t result = CheckEncryptionHeader();
            if (result != ARCHIVE_OK) return result;
        }
        if (facts_.method == Z_DEFLATED) {
            if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK) return ARCHIVE_ERR_INFLATE;
            inflating_ = true;
        }
        return ARCHIVE_OK;
    }

    // Up to size bytes of data into out: their count, 0 once the data has ended, negative on
    // a read or decompression error.
    int Read(unsigned char* out, uInt size) {
        return inflating_ ? Inflate(out, size) : ReadRaw(out, size);
    }

private:
    // Up to size raw bytes, decrypted; 0 at their end, negative on a read error.
    int ReadRaw(unsigned char* into, uInt size) {
        int count = unzReadCurrentFile(reader_->archive, into, size);
        if (decrypting_) {
            for (int i = 0; i < count; ++i) into[i] = TraditionalCryptDecode(&crypt_, into[i]);
        }
        return count;
    }

    int32_t CheckEncryptionHeader() {
        unsigned char header[kEncryptionHeaderSize];
        int have = 0;
        while (have < kEncryptionHeaderSize) {
            int count = ReadRaw(header + have, kEncryptionHeaderSize - have);
            if (count <= 0) return ARCHIVE_ERR_INFLATE;
            have += count;
        }
        // The check byte: the CRC's high byte, or the time's when a data descriptor follows.
        unsigned char check =
            (facts_.flags & 0x08) ? (facts_.dosDateTime >> 8) & 0xff : (facts_.crc >> 24) & 0xff;
        return header[kEncryptionHeaderSize - 1] == check ? ARCHIVE_OK : ARCHIVE_ERR_PASSWORD;
    }

    int Inflate(unsigned char* out, uInt size) {
        if (streamEnded_) return 0;
        unsigned char* input = Buffer(reader_->inputBuffer);
        inflater_.next_out = out;
        inflater_.avail_out = size;
        for (;;) {
            if (inflater_.avail_in == 0 && !rawEnded_) {
                int count = ReadRaw(input, kBufferSize);
                if (count < 0) return count;
                rawEnded_ = count == 0;
                inflater_.next_in = input;
                inflater_.avail_in = static_cast<uInt>(count);
            }
            uInt inputBefore = inflater_.avail_in;
            int status = inflate(&inflater_, Z_NO_FLUSH);
            int produced = static_cast<int>(size - inflater_.avail_out);
            if (status == Z_STREAM_END) {
                streamEnded_ = true;
                return produced;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) return -1;
            if (produced > 0) return produced;
            // Nothing consumed and nothing made: the raw data ended inside the stream.
            if (inflater_.avail_in == inputBefore && rawEnded_) return 0;
            if (inflater_.avail_in == inputBefore && inputBefore != 0) return -1;
        }
    }

    ArchiveReader* reader_;
    const ArchiveEntryFacts& facts_;
    TraditionalCrypt crypt_;
    bool decrypting_ = false;
    z_stream inflater_;
    bool inflating_ = false;
    bool rawEnded_ = false;
    bool streamEnded_ = false;
};

// The entry's data, complete once its declared size has been delivered, to file.
int32_t CopyOpenEntry(ArchiveReader* reader, const ArchiveEntryFacts& facts, HANDLE file) {
    EntryStream stream(reader, facts);
    int32_t result = stream.Begin();
    if (result != ARCHIVE_OK) return result;
    unsigned char* out = Buffer(reader->writeBuffer);
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t delivered = 0; delivered < facts.uncompressedSize;) {
        uint64_t remaining = facts.uncompressedSize - delivered;
        int count =
            stream.Read(out, remaining < kBufferSize ? static_cast<uInt>(remaining) : kBufferSize);
        if (count <= 0) return ARCHIVE_ERR_INFLATE;  // an error, or the data ended too soon
        crc = crc32(crc, out, static_cast<uInt>(count));
        if (!WriteAll(file, out, static_cast<uInt>(count))) return ARCHIVE_ERR_WRITE;
        delivered += static_cast<uint64_t>(count);
    }
    // Data that doesn't match its CRC-32 is a failure: it must not replace a good file.
    return crc == facts.crc ? ARCHIVE_OK : ARCHIVE_ERR_INFLATE;
}

}  // namespace

int32_t CopyEntryData(ArchiveReader* reader, const ArchiveItem& item,
                      const ArchiveEntryFacts& facts, HANDLE file) {
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(reader->archive, &method, &level, 1) != UNZ_OK)
        return ARCHIVE_ERR_INFLATE;
    int32_t result = CopyOpenEntry(reader, facts, file);
    if (result == ARCHIVE_OK) SetItemTimes(file, item);
    unzCloseCurrentFile(reader->archive);
    return result;
}
