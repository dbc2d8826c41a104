/*
 * Runs the traditional zip cipher over the caller's buffers in place, with the keys in
 * zip_crypt_keys carrying the state from call to call. Start them with zip_crypt_header or
 * zip_crypt_open, then pass the member's bytes in order, each once, in blocks of any size.
 */
#include "kernel/programs/zip/zip_crypt.h"

#include <zlib.h>

#include <cstdlib>
#include <ctime>

// minizip's header predates C++17, which no longer knows "register".
#define register
#define INCLUDECRYPTINGCODE_IFCRYPTALLOWED
#include <minizip/crypt.h>
#undef register

namespace {

// zlib's CRC table in the width the key schedule indexes.
const unsigned long *crc_table()
{
    static unsigned long table[256];
    static bool ready = false;
    if (!ready) {
        const z_crc_t *z = get_crc_table();
        // Widened entry by entry: where unsigned long has 64 bits, a cast pointer would read two
        // 32-bit entries as one.
        for (int i = 0; i < 256; ++i) table[i] = z[i];
        ready = true;
    }
    return table;
}

}  // namespace

void zip_crypt_header(zip_crypt_keys *keys, const char *password, uint32_t crc, unsigned char out[ZIP_CRYPT_HEADER])
{
    crypthead(password, out, ZIP_CRYPT_HEADER, keys->k, crc_table(), crc);
}

int zip_crypt_open(zip_crypt_keys *keys, const char *password, const unsigned char head[ZIP_CRYPT_HEADER])
{
    const unsigned long *table = crc_table();
    init_keys(password, keys->k, table);
    int c = 0;
    for (int i = 0; i < ZIP_CRYPT_HEADER; ++i) {
        c = head[i];
        // Every header byte must pass through, since each decrypted byte advances the keys that
        // the data after it needs.
        zdecode(keys->k, table, c);
    }
    return c & 0xff;
}

void zip_crypt_encode(zip_crypt_keys *keys, unsigned char *bytes, size_t n)
{
    const unsigned long *table = crc_table();
    int t;
    // The keys advance on the plain byte, as in decoding, so both sides stay in step; t holds the
    // keystream byte.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(zencode(keys->k, table, bytes[i], t));
}

void zip_crypt_decode(zip_crypt_keys *keys, unsigned char *bytes, size_t n)
{
    const unsigned long *table = crc_table();
    for (size_t i = 0; i < n; ++i) {
        int c = bytes[i];
        zdecode(keys->k, table, c);
        bytes[i] = static_cast<unsigned char>(c);
    }
}
