#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "TraditionalCrypt.h"

// ZIP numbers are little-endian: 0x0102 is written as 02 01. Bits above the lowest 16 are dropped,
// so lengths and counts must stay below 65536.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

// Low half first, so 0x04034b50 comes out as the bytes P, K, 3, 4.
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void Put64(std::string& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

void Patch32(std::string& zip, size_t offset, uint32_t v) {
    std::string bytes;
    Put32(bytes, v);
    zip.replace(offset, 4, bytes);
}

namespace {

std::string Deflate(const std::string& data) {
    z_stream stream = {};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, as ZIP
    // method 8 requires.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings just made, and room for its worst case lets a single
    // Z_FINISH call take the whole input.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The result is 12 bytes longer than data: eleven fixed bytes and the check byte go in front. They
// pass through the same cipher run as the data, because each byte changes the keys for the next.
std::string Encrypt(const std::string& password, uint8_t check, const std::string& data) {
    TraditionalCrypt crypt;
    TraditionalCryptInit(&crypt, password.c_str());
    std::string header = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb";
    header += static_cast<char>(check);
    std::string out;
    for (char c : header + data)
        out += static_cast<char>(TraditionalCryptEncode(&crypt, static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

ZipEntry FileEntry(const std::string& name, const std::string& data) {
    ZipEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

ZipEntry FolderEntry(const std::string& name) {
    ZipEntry entry;
    entry.name = name;
    // With method 0 the empty content takes no bytes at all. The caller supplies the closing slash
    // of the name.
    entry.method = 0;
    entry.external = 0x10;
    return entry;
}

std::string UtBlock(uint8_t flags, const std::vector<int32_t>& values) {
    std::string block = "UT";
    // The size counts the flag byte and the values but not the four bytes of id and size: one
    // value gives 5, in a block of 9 bytes. Flags aren't checked against the number of values, so
    // a test can make them disagree.
    Put16(block, static_cast<uint32_t>(1 + 4 * values.size()));
    block += static_cast<char>(flags);
    for (int32_t v : values) Put32(block, static_cast<uint32_t>(v));
    return block;
}

std::string BuildZip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const ZipEntry& e : entries) {
        // A declared CRC goes into both headers and also into the password check byte below.
        uint32_t crc = e.crc ? *e.crc
                             : crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                     static_cast<uInt>(e.data.size()));
        uint32_t size = e.declaredSize ? *e.declaredSize : static_cast<uint32_t>(e.data.size());
        std::string stored = e.method == 8 ? Deflate(e.data) : e.data;
        uint16_t flags = e.flags;
        if (e.password) {
            flags |= 1;
            // With bit 3 set the check byte is the high byte of the time, 0x52 for the default
            // 10:20:30; otherwise it is the high byte of the CRC.
            uint8_t check = (flags & 8) ? (e.dosTime >> 8) : (crc >> 24);
            stored = Encrypt(*e.password, check, stored);
        }
        // Must be taken before the local header is appended, since the central header points to
        // its start.
        uint32_t offset = static_cast<uint32_t>(out.size());

        std::string local;
        Put32(local, 0x04034b50);
        Put16(local, 20);
        Put16(local, flags);
        Put16(local, e.method);
        Put16(local, e.dosTime);
        Put16(local, e.dosDate);
        Put32(local, crc);
        Put32(local, static_cast<uint32_t>(stored.size()));
        Put32(local, size);
        Put16(local, static_cast<uint32_t>(e.name.size()));
        Put16(local, static_cast<uint32_t>(e.localExtra.size()));
        local += e.name + e.localExtra;
        // Runs on the complete header but before it joins the archive, so the central header keeps
        // the true values.
        if (e.damageLocal) e.damageLocal(local);
        out += local + stored;

        Put32(central, 0x02014b50);
        Put16(central, (static_cast<uint32_t>(e.host) << 8) | 20);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, e.method);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(stored.size()));
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, static_cast<uint32_t>(e.centralExtra.size()));
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, e.external);
        Put32(central, offset);
        central += e.name + e.centralExtra;
    }
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    // A comment length of 0 makes the record exactly the last 22 bytes, which tests rely on when
    // they count from the end.
    Put16(out, 0);
    return out;
}

size_t CentralHeaderOffset(const std::string& zip, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        // n counts from 0. Each search starts behind the signature found before, and it goes by
        // bytes alone, so names and data mustn't contain this signature.
        at = zip.find("PK\x01\x02", i == 0 ? 0 : at + 4);
        // Checked on each round, because npos + 4 would wrap to 3 and start the search over.
        if (at == std::string::npos) throw std::runtime_error("no such central header");
    }
    return at;
}

// The position is the item index that tests ask for, so the order must match the payload, with the
// two folders at 2 and 3.
const char* const kPayloadEntryNames[14] = {"RevavirOdavIV.dll",
                                            "pncrt.dll",
                                            "Rpl/",
                                            "Rpl/Codecs/",
                                            "Rpl/Codecs/14_43260.dll",
                                            "Rpl/Codecs/28_83260.dll",
                                            "Rpl/Codecs/atrc.dll",
                                            "Rpl/Codecs/cook.dll",
                                            "Rpl/Codecs/dnet3260.dll",
                                            "Rpl/Codecs/drv2.dll",
                                            "Rpl/Codecs/drvc.dll",
                                            "Rpl/Codecs/raac.dll",
                                            "Rpl/Codecs/ralf.dll",
                                            "Rpl/Codecs/sipr.dll"};
