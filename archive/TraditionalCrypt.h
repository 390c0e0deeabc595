// The traditional PKWARE decryption (minizip's crypt.h), which Debian's minizip does not
// compile into its reader.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TraditionalCrypt {
    unsigned long keys[3];
    unsigned long crcTable[256];
} TraditionalCrypt;

// Keys for password (a NUL-terminated string; "" for none).
void TraditionalCryptInit(TraditionalCrypt* crypt, const char* password);
unsigned char TraditionalCryptDecode(TraditionalCrypt* crypt, unsigned char c);
unsigned char TraditionalCryptEncode(TraditionalCrypt* crypt, unsigned char c);

#ifdef __cplusplus
}
#endif
