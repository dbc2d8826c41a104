// Traditional PKWARE encryption of zip members, through minizip's key
// schedule (crypt.h) with zlib's CRC table. The system's minizip library
// is built without decryption and hands its encryption a CRC table of the
// wrong width, so members with passwords are written and read here in
// minizip's raw mode: deflated by zlib, encrypted or decrypted by these
// routines.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ZIP_CRYPT_HEADER = 12;

struct zip_crypt_keys {
    unsigned long k[3];
};

// Starts the keys for a password and makes the 12-byte encryption header
// whose last byte is the CRC's high byte.
void zip_crypt_header(zip_crypt_keys *keys, const char *password, uint32_t crc, unsigned char out[ZIP_CRYPT_HEADER]);
// Starts the keys for a password and decrypts a member's header; the last
// byte decrypted (which a fitting password makes the check byte).
int zip_crypt_open(zip_crypt_keys *keys, const char *password, const unsigned char head[ZIP_CRYPT_HEADER]);
void zip_crypt_encode(zip_crypt_keys *keys, unsigned char *bytes, size_t n);
void zip_crypt_decode(zip_crypt_keys *keys, unsigned char *bytes, size_t n);
