// File checksums: the POSIX cksum CRC and length of a file, the checksum
// command that shows them or writes them to a .sum file, and the check of
// a fetched file against the .sum file published beside its source.
#pragma once
#include <cstddef>
#include <cstdint>

// The cksum CRC of n more bytes, continued from crc (0 at the start of a
// file; the length and the final complement are added by cksum_finish).
uint32_t cksum_update(uint32_t crc, const void *bytes, size_t n);
// The CRC of a whole stream of `length` bytes: the length (every byte it
// needs, least significant first) and the complement.
uint32_t cksum_finish(uint32_t crc, uint64_t length);

// The checksum and length of an open file, read from its current position
// to its end in blocks of 16 KiB, Break asked before every read. 0, 692
// when a read fails (nothing printed), or 1 after Break.
int file_cksum(int fd, uint32_t *checksum, uint64_t *length);

// Verifies the local copy of a fetched file against the checksum file
// beside its source (a local path or a URL): 0 when acceptable (also when
// no checksum file is there), else a code after its message.
int checksum_file(const char *source, const char *local_copy);
