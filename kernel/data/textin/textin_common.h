// What the commands that read text data into a new dataset share (infile
// in free format and with dictionaries, infix, insheet, input): the note of
// the observations read, the end of a reading, the storing of string
// cells, and the whole input file as bytes cut into chunks that begin at
// line starts, for the readers that work on several threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/dsa_store.h"

constexpr int64_t TEXTIN_STRL_MAX = 2000000000;   // the longest strL value
constexpr int TEXTIN_NUMBER_TEXT = 32000;         // bytes of a value read as a number

// The readers' tuning: a file is cut into chunks for several threads only
// when each chunk would hold more than chunk_min bytes.
struct textin_state {
    int64_t chunk_min = 1 << 20;
};
extern textin_state textin_sys;

// "(N observation[s] read)" for the current number of observations, in the
// text style.
void note_obs_read();
// Plain text (braces shown) and KMCL in the text style.
void textin_text(const std::string &text);
void textin_kmcl(const std::string &kmcl);
// "Data over <limit> characters truncated", in bold.
void textin_truncation_note(int limit);

// The end of a reading into a dataset that was empty: with observations
// the data-changed counter goes up; without any, unless keep_vars, every
// variable goes again, the interface's change counters go up and the data
// count as unchanged.
void textin_finish(bool keep_vars);

// Stores the bytes (bytes[len] is a NUL) into string cell (v, r): a str#
// keeps its width of the text up to the first NUL; a strL keeps them all,
// as a binary value when binary is set (an empty text leaves the cell
// empty). 0, or the strL store's code after its message.
int textin_put_string(dsa_store *s, int v, uint64_t r, const char *bytes, int64_t len, bool binary);

// The whole input file as bytes: mapped when the descriptor is a regular
// file, else read to its end into memory.
struct textin_bytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
    bool mapped = false;
    std::vector<uint8_t> copy;
};
// 0, or 691 when a read fails (nothing printed).
int textin_bytes_load(int fd, textin_bytes *in);
void textin_bytes_release(textin_bytes *in);

// Cuts [begin, end) into at most `chunks` ranges that begin at line starts
// (after a line feed); with quotes, only where the double quotes before
// the line feed are even in number, so that no chunk begins inside a
// quoted text. Returns the starts of the ranges, the first being begin,
// followed by end. The counting runs on `threads` threads.
std::vector<size_t> textin_line_chunks(const uint8_t *data, size_t begin, size_t end, int chunks, int threads,
                                       bool quotes);

// The plan of a reading on several threads: the number of chunks and
// threads for size bytes (1 and 1 when the file is small or one processor
// is set).
void textin_plan(size_t size, int *chunks, int *threads);

// The one character of a delimiter() argument as typed, quoted or not
// (blanks around it dropped); 0 when the text is not one character.
int text_delimiter_char(const char *raw);
