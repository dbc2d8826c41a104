/*
 * Keeps macros as NUL-terminated payloads in the named-object store and hands out temporary work
 * buffers from one contiguous region. The first character of a stored name picks the store kind,
 * so storing and lookup agree on where a macro lives. Work buffers only move a single top pointer,
 * which is why they must be released in reverse order. The first call that needs a capacity or a
 * buffer creates the region, and it can be resized only while no buffer is taken.
 */
#include "kernel/interp/core/macro_store.h"

#include <algorithm>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"

int mac_capacity_setup(int maxvar)
{
    uint64_t L = 129ull * (uint64_t)maxvar + 216;
    uint64_t M = 129ull * (uint64_t)maxvar + 200;
    // With maxvar 5000, L is 645216 and M is 645200, so the region gets 4 x L = 2580864 bytes:
    // four buffers of M bytes with 64 bytes left over. The fixed minimum decides only for a maxvar
    // of 523 or less.
    uint64_t size = std::max({4 * std::max(L, M), M + 2 * L, MAC_WORKBUF_MIN});
    if (interp.workbuf.top != interp.workbuf.base)
        return 909;   // buffers in use cannot move
    char *name_buf = static_cast<char *>(mem_alloc(M));
    char *region = static_cast<char *>(mem_alloc(size));
    // One of the two requests may have succeeded, so both go to mem_free, which ignores null; the
    // old buffers are freed only after this test.
    if (name_buf == nullptr || region == nullptr) {
        mem_free(name_buf);
        mem_free(region);
        return 909;
    }
    mem_free(interp.mac_name_buf);
    mem_free(interp.workbuf.base);
    name_buf[0] = '\0';
    interp.mac_name_buf = name_buf;
    interp.workbuf.base = interp.workbuf.top = region;
    interp.workbuf.limit = region + size;
    interp.line_cap = L;
    interp.mac_cap = M;
    return 0;
}

int mac_capacity_ensure()
{
    return interp.workbuf.base ? 0 : mac_capacity_setup(MAC_DEFAULT_MAXVAR);
}

uint64_t mac_line_capacity()
{
    mac_capacity_ensure();
    return interp.line_cap;
}

uint64_t mac_capacity()
{
    mac_capacity_ensure();
    return interp.mac_cap;
}

int mac_kind_of(const char *stored_name)
{
    return stored_name[0] == '_' ? interp.local_kind : NOBJ_GLOBAL_MACRO;
}

int mac_store(const char *name, const char *value)
{
    int kind = mac_kind_of(name);
    size_t n = value ? strlen(value) : 0;
    if (n == 0) {
        nobj_free(nobj_find_payload(name, kind));
        return 0;
    }
    void *p = nobj_realloc(name, kind, (int32_t)(n + 1), -1, -1, n + 1);
    if (p == nullptr)
        return 950;
    memcpy(p, value, n + 1);
    return 0;
}

int mac_store_new(const char *name, const char *value)
{
    size_t n = value ? strlen(value) : 0;
    // An empty value leaves the store untouched here, whereas mac_store removes the macro.
    if (n == 0)
        return 0;
    return nobj_alloc_copy(name, mac_kind_of(name), (int32_t)(n + 1), value, n + 1) ? 0 : 950;
}

const char *mac_value(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    return static_cast<const char *>(nobj_find(name, mac_kind_of(name), nullptr));
}

void mac_by_index_names(std::string *sortindex, std::string *byindex)
{
    const char *s = mac_value("__sortindex");
    const char *b = mac_value("__byindex");
    *sortindex = s ? std::string(s).substr(0, 128) : std::string();
    *byindex = b ? std::string(b).substr(0, 128) : std::string();
}

char *mac_fetch(const char *name, char *buffer, size_t size)
{
    if (size == 0)
        return buffer;
    const char *v = mac_value(name);
    size_t n = v ? strnlen(v, size - 1) : 0;
    if (n)
        memcpy(buffer, v, n);
    buffer[n] = '\0';
    return buffer;
}

void *mac_iterate(void *previous, char *name_out)
{
    if (previous == nullptr) {
        void *p = nobj_iterate(nullptr, name_out, NOBJ_GLOBAL_MACRO, nullptr);
        return p ? p : nobj_iterate(nullptr, name_out, interp.local_kind, nullptr);
    }
    // The previous record's kind tells which pass is running, globals first and then the running
    // level's locals, so that record must still exist when the walk goes on.
    int kind = nobj_record(previous)->kind;
    void *p = nobj_iterate(previous, name_out, kind, nullptr);
    if (p == nullptr && kind == NOBJ_GLOBAL_MACRO)
        p = nobj_iterate(nullptr, name_out, interp.local_kind, nullptr);
    return p;
}

char *workbuf_take_n(uint64_t n)
{
    if (mac_capacity_ensure() == 0 &&
        n <= (uint64_t)(interp.workbuf.limit - interp.workbuf.top)) {
        char *p = interp.workbuf.top;
        interp.workbuf.top += n;
        p[0] = '\0';
        return p;
    }
    interp.output_level = 3;
    disp_text("unexpectedly out of memory\n");
    return nullptr;
}

char *workbuf_take()
{
    return workbuf_take_n(mac_capacity());
}

void workbuf_release(char *p)
{
    // Moving top back to p also gives up every buffer taken after p; a pointer outside the used
    // part of the region is ignored.
    if (p && p >= interp.workbuf.base && p <= interp.workbuf.top)
        interp.workbuf.top = p;
}
