// Value objects for long and binary strings (one strL value, a long string
// result, a strL read from a dataset file).  An object lives in one kernel
// memory block; the pointer points behind the block header, at the 8-byte
// object header, and the payload follows inline unless the style says it is
// reached through a pointer.  A pointer whose three low bits are not all 0
// is a small status value (1 to 7), never an object.
#pragma once
#include <cstdint>

struct gso_header {
    uint8_t type;      // 130 text (storlen counts a trailing NUL), 129 binary
    uint8_t style;     // 0: payload inline; else the next 8 bytes point to it
    uint8_t flags;     // 0x80 borrowed, 0x40 held by the strL store
    uint8_t unused;
    int32_t storlen;
};
using GSO = gso_header;

enum : uint8_t {
    GSO_TEXT = 130,
    GSO_BINARY = 129,
    GSO_FLAG_BORROWED = 0x80,
    GSO_FLAG_HELD = 0x40,
    GSO_STYLE_OWNS = 0x80,
    GSO_STYLE_BLOCK = 0x20,
    GSO_STYLE_GSO = 0x10,
};

inline bool gso_is_status(const void *p)
{
    return (reinterpret_cast<uintptr_t>(p) & 7) != 0;
}
inline GSO *gso_status(int code) { return reinterpret_cast<GSO *>(static_cast<uintptr_t>(code)); }
inline int gso_status_code(const void *p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)); }

// The payload of an object.
inline char *gso_data(GSO *g)
{
    if (g->style == 0) return reinterpret_cast<char *>(g + 1);
    char *p;
    __builtin_memcpy(&p, g + 1, sizeof p);
    return p;
}

GSO *gso_alloc(int type, int64_t len, const void *bytes);
GSO *gso_alloc_copy(int type, int64_t len, const void *bytes);
void gso_free(GSO *g);
void gso_free_payload(GSO *g);
int64_t gso_text_len(int type, int64_t storlen);
int gso_dump(GSO *g);
// Bytes an object occupies: storlen + 8 inline, storlen + 16 when it points
// to a block or object, 16 for any other style.
uint64_t gso_size(const GSO *g);

// Displays a string value of the evaluator (short text, text object or
// binary) line by line, as KMCL or as plain text; a text object stops at
// its first NUL. The Break flag.
int disp_strval(const char *value, int as_kmcl);
