/*
 * Wraps minizip's cipher macros as functions over a state the caller owns. Init must run first,
 * and bytes must then pass in stream order, because every decode or encode advances the keys with
 * the plaintext byte.
 */
#include "TraditionalCrypt.h"

#include <zlib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <minizip/crypt.h>
#pragma GCC diagnostic pop

void TraditionalCryptInit(TraditionalCrypt* crypt, const char* password) {
    // crypt.h wants the CRC table as unsigned long; zlib's entries are 32-bit.
    const z_crc_t* table = get_crc_table();
    for (int i = 0; i < 256; ++i) crypt->crcTable[i] = table[i];
    init_keys(password, crypt->keys, crypt->crcTable);
}

unsigned char TraditionalCryptDecode(TraditionalCrypt* crypt, unsigned char c) {
    int value = c;
    // zdecode writes the plaintext back into its argument, hence the modifiable int.
    zdecode(crypt->keys, crypt->crcTable, value);
    return (unsigned char)value;
}

unsigned char TraditionalCryptEncode(TraditionalCrypt* crypt, unsigned char c) {
    int t;
    return (unsigned char)zencode(crypt->keys, crypt->crcTable, c, t);
}
