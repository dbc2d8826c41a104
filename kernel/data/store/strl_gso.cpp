// Long-string value objects: allocate, copy, release, text length, dump.
#include "kernel/data/store/strl_gso.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/text/disp.h"

// Builds, releases, measures and prints string value objects: an 8-byte header followed in the
// same block by the payload, or by a pointer to it when the style is not 0. Both constructors go
// through gso_new, which fills the header and leaves the payload bytes to its caller; it gives
// null for a length outside 0 to INT32_MAX or when memory runs out. gso_free and gso_free_payload
// call each other, since an owned payload may itself be an object.
static GSO *gso_new(uint8_t type, int64_t storlen)
{
    if (storlen < 0 || storlen > INT32_MAX) return nullptr;
    void *p = mem_alloc(static_cast<size_t>(storlen) + sizeof(GSO));
    if (!p) return nullptr;
    GSO *g = static_cast<GSO *>(p);
    g->type = type;
    g->style = 0;
    g->flags = 0;
    g->unused = 0;
    g->storlen = static_cast<int32_t>(storlen);
    return g;
}

GSO *gso_alloc(int type, int64_t len, const void *bytes)
{
    uint8_t t;
    if (type == 128 || type > 130) t = GSO_BINARY;
    else t = static_cast<uint8_t>(type);
    if (t == GSO_TEXT) {
        // A text's len counts its terminator, and the last byte becomes NUL whatever the source
        // holds there: len 4 with "abcd" stores "abc" and a NUL. A len of 0 or less gives a
        // one-byte empty text.
        int64_t storlen = len > 0 ? len : 1;
        GSO *g = gso_new(t, storlen);
        if (!g) return nullptr;
        char *d = gso_data(g);
        if (bytes && storlen > 1) std::memcpy(d, bytes, static_cast<size_t>(storlen - 1));
        d[storlen - 1] = '\0';
        return g;
    }
    if (len < 0) len = 0;
    GSO *g = gso_new(t, len);
    if (!g) return nullptr;
    if (bytes && len) std::memcpy(gso_data(g), bytes, static_cast<size_t>(len));
    return g;
}

// Keeps the type as given and copies len bytes unchanged. Unlike gso_alloc it adds no terminator,
// so a text source must bring its own NUL within len.
GSO *gso_alloc_copy(int type, int64_t len, const void *bytes)
{
    if (len < 0) len = 0;
    GSO *g = gso_new(static_cast<uint8_t>(type), len);
    if (!g) return nullptr;
    if (bytes && len) std::memcpy(gso_data(g), bytes, static_cast<size_t>(len));
    return g;
}

void gso_free_payload(GSO *g)
{
    if (!g || gso_is_status(g)) return;
    // With style 0 the bytes behind the header are payload; read as a pointer they would release a
    // garbage address.
    if (g->style == 0) return;
    char *p;
    std::memcpy(&p, g + 1, sizeof p);
    if (!p) return;
    if (g->style & GSO_STYLE_BLOCK) {
        mem_free(p);
    } else if ((g->style & GSO_STYLE_GSO) && (g->style & 0x0F) == 1) {
        gso_free(reinterpret_cast<GSO *>(p));
    }
    // The style stays as it was, so the stored pointer must become null: a second call then stops
    // at the null test instead of releasing the payload twice.
    g->type = GSO_BINARY;
    g->storlen = 0;
    p = nullptr;
    std::memcpy(g + 1, &p, sizeof p);
}

void gso_free(GSO *g)
{
    if (!g || gso_is_status(g)) return;
    // Either of the bits 0x40 and 0x80 makes flags at least 64, so a held or borrowed object is
    // left whole.
    if (g->flags >= 64) return;
    if (g->style & GSO_STYLE_OWNS) gso_free_payload(g);
    mem_free(g);
}

int64_t gso_text_len(int type, int64_t storlen)
{
    if (storlen < 0) storlen = 0;
    if (type == GSO_TEXT) return storlen > 0 ? storlen - 1 : 0;
    return storlen;
}

uint64_t gso_size(const GSO *g)
{
    if (g->style == 0) return static_cast<uint64_t>(g->storlen) + 8;
    if (g->style & (GSO_STYLE_BLOCK | GSO_STYLE_GSO)) return static_cast<uint64_t>(g->storlen) + 16;
    return 16;
}

int gso_dump(GSO *g)
{
    interp.output_level = 1;
    auto line = [](const std::string &t) {
        disp_text_mode(t.c_str(), 0);
        disp_text_mode("\n", 1);
    };
    disp_text_mode("\n", 1);
    line(dsa_fmt("GSO     at %llx", (unsigned long long)reinterpret_cast<uintptr_t>(g)));
    if (!g) return 0;
    line(dsa_fmt("  type         %d", g->type));
    line(dsa_fmt("  style        %d", g->style));
    line(dsa_fmt("  flags        %llx", (unsigned long long)g->flags));
    line(dsa_fmt("  unused       %d", g->unused));
    line(dsa_fmt("  storlen      %d", g->storlen));
    line(dsa_fmt("  size         %llu", (unsigned long long)gso_size(g)));
    uint32_t dist = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gso_data(g)) -
                                          reinterpret_cast<uintptr_t>(g));
    line(dsa_fmt("  bytes to con %u", dist));
    if (g->type == GSO_TEXT && g->storlen < 40) {
        const char *d = gso_data(g);
        std::string text = d ? std::string(d, strnlen(d, g->storlen > 0 ? g->storlen : 0)) : "";
        line("  contents    |" + text + "|");
        disp_text_mode("\n", 1);
    } else {
        line("  contents     <not shown>");
    }
    if (interp.output_level >= interp.quiet_level) disp_flush();
    return 0;
}

int disp_strval(const char *value, int as_kmcl)
{
    if (!value || gso_is_status(value))
        return interp.break_flag;
    const char *bytes;
    size_t len;
    // Byte 0 tells the forms apart: 0 is a short text that starts at the next byte, 129 or 130 is
    // the type field of an object header.
    uint8_t kind = (uint8_t)value[0];
    if (kind == 0) {
        bytes = value + 1;
        len = std::strlen(bytes);
    } else if (kind == GSO_TEXT || kind == GSO_BINARY) {
        GSO *g = reinterpret_cast<GSO *>(const_cast<char *>(value));
        bytes = gso_data(g);
        len = (size_t)gso_text_len(g->type, g->storlen);
        if (kind == GSO_TEXT) {
            if (len > 0 && bytes[0] == 0)
                return 0;
            const void *nul = std::memchr(bytes, 0, len);
            if (nul)
                len = (size_t)((const char *)nul - bytes);
        }
    } else {
        return 0;
    }
    return disp_text_lines(bytes, len, as_kmcl);
}
