// The source feed of the text translators: a file read in 512-byte blocks
// (a short read is completed until 512 bytes or end of file) and handed,
// block by block, to a writer, with Break looked for after every block.
#pragma once
#include <cstdint>
#include <string>

struct kmcl_stream;

constexpr int TRANSLATE_FEED_BLOCK = 512;

// Receives the bytes of one block (after the UTF-8 rule below).
using translate_feed_writer = void (*)(void *ctx, const char *bytes, int count);

enum : int {
    FEED_KEEP_UTF8 = 1,   // a character split between blocks is written whole; a tail left at the end is dropped
    FEED_END_LINE = 2,    // a last line without its line end is ended, so it is not lost
    FEED_END_TEXT_LINE = 4,  // the same for a last line that puts something in the stream (ctx is a translate_feed_stream)
};

// Feeds the file to the writer; the Break flag's value when Break was seen
// after a block, else 0.
int translate_feed(int fd, translate_feed_writer writer, void *ctx, int flags);

// The UTF-8 rule of one block: tail (the bytes kept from the block before)
// is put in front of the block; when the text then ends in a character that
// is incomplete or invalid and does not start at its first byte, the text
// before it is returned and that character's bytes become the new tail.
// Otherwise the whole text is returned and the tail emptied.
std::string translate_feed_split(std::string *tail, const char *block, int count);

// Writers: the KMCL line writer (directives interpreted) and the plain-text
// line writer (braces shown as they are). ctx is a translate_feed_stream.
struct translate_feed_stream {
    kmcl_stream *stream = nullptr;
    uint8_t cr = 0;
};
void translate_feed_kmcl(void *ctx, const char *bytes, int count);
void translate_feed_plain(void *ctx, const char *bytes, int count);
