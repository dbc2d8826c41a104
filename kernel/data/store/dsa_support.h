// Small helpers shared by the dataset-store files: the memory blocks the
// store allocates, and printing its messages in the error and text styles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A kernel memory block (8-byte header; heap below 4 MiB, pages above).
void *dsa_blk_alloc(size_t bytes);
void dsa_blk_free(void *p);

// Print KMCL as written (directives take effect) in the error or text style.
int dsa_err(const char *kmcl);
int dsa_txt(const char *kmcl);
// Print plain text (braces shown literally) in the error or text style.
int dsa_err_plain(const char *text);
int dsa_txt_plain(const char *text);

// printf into a std::string.
std::string dsa_fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));

// A byte count as the whole number of k, m or g units when exact, else the
// plain number.
std::string dsa_bytes_kmg(uint64_t n);

// A number by "%20.0gc" with its leading blanks removed.
std::string dsa_num_gc(double v);

// An unsigned integer as text, thousands separators when the display
// setting asks for them.
std::string dsa_uint_text(uint64_t v);

// Milliseconds since program start, truncated to 32 bits.
int32_t dsa_clock_ms();
