// In-place reading of the dataset's variable list.
#include "ui/dataeditor/varlist_fill.h"

#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/nobj_store.h"

namespace {

// The slot of variable v in a table of fixed-width slots, or null.
const char *slot_of(const char *table, size_t width, int32_t v)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    // Variables count from 1. The test for v < 1 comes before the cast, which would turn a
    // negative number into a large unsigned one.
    if (!table || v < 1 || (uint32_t)v > mir.K)
        return nullptr;
    // Variable 3 with slots of 10 bytes starts at byte 20. The cast makes the product a size_t.
    return table + (size_t)(v - 1) * width;
}

// The view points into the given text without copying it, so it lasts no longer than that text. A
// slot filled to its width without a NUL ends at the width.
std::string_view cut(const char *text, size_t width)
{
    return text ? std::string_view(text, strnlen(text, width)) : std::string_view();
}

}  // namespace

// Writes the numbers of the variables in dataset order, leaving out "(e)", and returns how many it
// wrote, at most cap.
int32_t varlist_numbers(int32_t *out, int32_t cap)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    if (!mir.nam)
        return 0;
    int32_t n = 0;
    const char *name = mir.nam;
    // Only "(e)" begins with a parenthesis, so one byte of each name decides.
    for (uint32_t v = 1; v <= mir.K && n < cap; ++v, name += DSA_NAME_SLOT) {
        // Fetches the slot 32 names ahead; near the end this address lies past the last name,
        // which a prefetch does not fault on.
        __builtin_prefetch(name + 32 * DSA_NAME_SLOT);
        if (name[0] != '(' || std::strcmp(name, "(e)") != 0)
            out[n++] = (int32_t)v;
    }
    return n;
}

// One iterator call settles it, without a walk over the variables.
bool varlist_any_label()
{
    char name[NOBJ_NAME_MAX + 1];
    return nobj_iterate(nullptr, name, VARLAB_KIND, nullptr) != nullptr;
}

std::string_view varlist_name(int32_t varnum)
{
    return cut(slot_of(dsa_sys.mirror.nam, DSA_NAME_SLOT, varnum), VARLIST_NAME_MAX);
}

std::string_view varlist_label(int32_t varnum)
{
    const char *name = slot_of(dsa_sys.mirror.nam, DSA_NAME_SLOT, varnum);
    if (!name)
        return {};
    const char *p = static_cast<const char *>(nobj_find_payload(name, VARLAB_KIND));
    if (!p)
        return {};
    // The stored length counts the terminating NUL.
    const uint64_t len = nobj_record(const_cast<char *>(p))->length;
    // A stored length of 6 leaves room for 5 bytes, and a length of 0 gives an empty label instead
    // of wrapping round.
    const size_t room = len ? (size_t)(len - 1) : 0;
    return std::string_view(p, strnlen(p, room < (size_t)VARLIST_LABEL_MAX ? room : (size_t)VARLIST_LABEL_MAX));
}

std::string_view varlist_type(int32_t varnum)
{
    const dsa_mirror &mir = dsa_sys.mirror;
    if (!mir.typ || varnum < 1 || (uint32_t)varnum > mir.K)
        return {};
    // The type table holds one entry per variable, so the number less one indexes it directly.
    return cut(storage_type_name(mir.typ[varnum - 1]), VARLIST_TYPE_MAX);
}

std::string_view varlist_format(int32_t varnum)
{
    return cut(slot_of(dsa_sys.mirror.fmt, DSA_FMT_SLOT, varnum), VARLIST_FORMAT_MAX);
}

std::string_view varlist_vallab(int32_t varnum)
{
    return cut(slot_of(dsa_sys.mirror.lbl, DSA_LBL_SLOT, varnum), VARLIST_VALLAB_MAX);
}
