/*
 * Lets minizip read an archive straight from memory through its file callbacks.
 * FillMemoryFunctions passes the source as the opaque pointer, Open hands it back as the stream,
 * and the other callbacks share its one position, so the source must outlive the archive handle.
 * BytesAt reads beside them without moving that position.
 */
#include "MemorySource.h"

#include <cstring>

namespace {

MemorySource* SourceOf(voidpf stream) { return static_cast<MemorySource*>(stream); }

voidpf Open(voidpf opaque, const char*, int) { return opaque; }

uLong Read(voidpf, voidpf stream, void* buffer, uLong size) {
    MemorySource* source = SourceOf(stream);
    // Seek can leave position beyond size, so this test must come first or the subtraction below
    // would wrap. With size 100 and position 90, a request for 20 gives 10.
    if (source->position >= source->size) return 0;
    uLong available = source->size - source->position;
    uLong count = size < available ? size : available;
    memcpy(buffer, source->data + source->position, count);
    source->position += static_cast<uint32_t>(count);
    return count;
}

// The block is read-only, so no byte is ever accepted.
uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

long Tell(voidpf, voidpf stream) { return static_cast<long>(SourceOf(stream)->position); }

// minizip also seeks from the end (to find the end record) and from the current position.
long Seek(voidpf, voidpf stream, uLong offset, int origin) {
    MemorySource* source = SourceOf(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = source->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = source->size;
            break;
        default:
            return -1;
    }
    // Checked before adding: where uLong is 64 bits the sum could wrap to a small offset.
    if (offset > UINT32_MAX || base + offset > UINT32_MAX) return -1;
    uint64_t target = base + offset;
    // Not checked against size: a target past the end is accepted, and the next Read returns 0.
    source->position = static_cast<uint32_t>(target);
    return 0;
}

// Nothing to release, as the block belongs to the caller.
int Close(voidpf, voidpf) { return 0; }

int TestError(voidpf, voidpf) { return 0; }

}  // namespace

void FillMemoryFunctions(MemorySource* source, zlib_filefunc_def* functions) {
    functions->zopen_file = Open;
    functions->zread_file = Read;
    functions->zwrite_file = Write;
    functions->ztell_file = Tell;
    functions->zseek_file = Seek;
    functions->zclose_file = Close;
    functions->zerror_file = TestError;
    functions->opaque = source;
}

const unsigned char* BytesAt(const MemorySource& source, uint64_t offset, uint64_t count) {
    // Compared by subtraction, since offset + count could wrap. With size 100 and offset 90, a
    // count of 10 passes and 11 gives null.
    if (offset > source.size || count > source.size - offset) return nullptr;
    return source.data + offset;
}
