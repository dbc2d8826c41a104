// The SVECTOR property programs: a vector of at most 1,000 texts with its
// size and the position findstr last found.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The highest index vector_store accepts, counted from 1 as the callers do.
constexpr int POSITION_MAX = 1000;
// One byte less than the buffers hold, which leaves room for the closing zero byte.
constexpr size_t TEXT_MAX = DLG_TEXT_SIZE - 1;   // bytes of one copied text

// The vector's own members; the first missing one is reported by name.
struct own_members {
    cls_item *values = nullptr, *size = nullptr, *position = nullptr;
};

// Checks the kind of each member, so the programs can use the pointers without testing them again.
// The pointer position stays null unless want_position is set, so a program that touches it must
// ask for it.
int find_own(const char *prog, own_members *m, bool want_position)
{
    m->values = dlg_prop::own("values");
    if (cls_kind_of(m->values) != CLS_ARRAY)
        return dlg_prop::fail(prog, "values key not found", 111);
    m->size = dlg_prop::own("size");
    if (cls_kind_of(m->size) != CLS_DOUBLE)
        return dlg_prop::fail(prog, "size key not found", 111);
    if (want_position) {
        m->position = dlg_prop::own("position");
        if (cls_kind_of(m->position) != CLS_DOUBLE)
            return dlg_prop::fail(prog, "position key not found", 111);
    }
    return 0;
}

void empty_array(cls_item *array)
{
    // The count is the highest index, so 0 still means one element and the loop has to run until
    // it is -1.
    while (cls_array_count(array) >= 0)
        cls_array_pop(array);
}

// An element as copied text: a string (cut to TEXT_MAX bytes), a number
// with "%g", anything else empty.
std::string element_text(cls_item *array, int k)
{
    cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
    if (cls_kind_of(e) == CLS_STRING) {
        std::string t = cls_get_string(e);
        if (t.size() > TEXT_MAX)
            t.resize(TEXT_MAX);
        // A copy is returned, so the text stays valid when the element is overwritten afterwards;
        // vector_swap needs that.
        return t;
    }
    if (cls_kind_of(e) == CLS_DOUBLE) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", cls_get_double(e));
        return buf;
    }
    return "";
}

// Fills to with the elements of from, index for index.
int copy_elements(cls_item *from, cls_item *to)
{
    // The target is emptied first, so that elements beyond the end of a shorter source do not stay
    // behind.
    empty_array(to);
    const int highest = cls_array_count(from);
    for (int k = 0; k <= highest; ++k)
        if (int rc = cls_array_set_string(to, k, element_text(from, k).c_str()))
            return rc;
    return 0;
}

// A position argument: a number from 1 to 1,000 (checked by the caller).
int read_position(const char *prog, const char *what, double *x)
{
    return dlg_prop::read_number(prog, what, x);
}

// Puts a text at an index counted from 1 and brings size up to date. Both arguments are read
// before the array is changed.
int vector_store()
{
    const char *prog = "vector_store";
    own_members m;
    if (int rc = find_own(prog, &m, false))
        return rc;
    double i = 0;
    if (int rc = read_position(prog, "index", &i))
        return rc;
    // Written as a negated range so that a value that compares false with everything is refused
    // too. A missing number is far above the maximum and is refused as well.
    if (!(i >= 1 && i <= POSITION_MAX)) {
        dlg_debug("svector index must between 1 and 1000\n");
        return 198;
    }
    char text[DLG_TEXT_SIZE];
    bool found = false;
    // The result is not needed: with no text given, the buffer is empty and an empty text is
    // stored.
    dlg_prop::read_text(DLG_SEP_FULL, text, &found);
    // The index counts from 1, the array from 0, and a fraction is cut off: 3 and 3.7 both mean
    // element 2.
    const int k = (int)i - 1;
    if (int rc = cls_array_set_string(m.values, k, text))
        return rc;
    // Size is taken from the array and not counted up, so storing over an existing element leaves
    // it the same. A highest index of 4 gives 5.
    return cls_set_double(m.size, cls_array_count(m.values) + 1);
}

int vector_dropall()
{
    own_members m;
    if (int rc = find_own("vector_dropall", &m, true))
        return rc;
    // Values, size and position describe one state and are reset together; position 0 means that
    // nothing was found.
    empty_array(m.values);
    cls_set_double(m.size, 0);
    return cls_set_double(m.position, 0);
}

// Looks for the first element equal to the given text and stores its place, counted from 1, in
// position. Not finding it is no error: position becomes 0 and the return code does not tell.
int vector_findstr()
{
    own_members m;
    if (int rc = find_own("vector_findstr", &m, true))
        return rc;
    char text[DLG_TEXT_SIZE];
    bool found = false;
    dlg_prop::read_text(DLG_SEP_FULL, text, &found);
    const int highest = cls_array_count(m.values);
    int at = 0;
    for (int k = 0; k <= highest && !at; ++k) {
        cls_item *e = cls_follow_quiet(cls_array_elem(m.values, k));
        // Only string elements are compared, and the whole text has to match, upper and lower case
        // included.
        if (cls_kind_of(e) == CLS_STRING && std::strcmp(cls_get_string(e), text) == 0)
            at = k + 1;
    }
    return cls_set_double(m.position, at);
}

int vector_swap()
{
    const char *prog = "vector_swap";
    own_members m;
    if (int rc = find_own(prog, &m, false))
        return rc;
    double i = 0, j = 0;
    if (int rc = read_position(prog, "i", &i))
        return rc;
    if (int rc = read_position(prog, "j", &j))
        return rc;
    // The limit is the present number of elements and not POSITION_MAX, so swap cannot make the
    // vector longer. In an empty vector the count is 0 and every index is refused.
    const int count = cls_array_count(m.values) + 1;
    if (!(i >= 1 && i <= count))
        return dlg_prop::fail(prog, "i out of range", 198);
    if (!(j >= 1 && j <= count))
        return dlg_prop::fail(prog, "j out of range", 198);
    const int a = (int)i - 1, b = (int)j - 1;
    // Both texts are copied before the first write; otherwise the second write would put back what
    // the first one stored.
    const std::string ta = element_text(m.values, a), tb = element_text(m.values, b);
    if (int rc = cls_array_set_string(m.values, a, tb.c_str()))
        return rc;
    return cls_array_set_string(m.values, b, ta.c_str());
}

// An array named by the next argument (dlg_arg_value, then the object).
cls_item *read_array_path(int *kind)
{
    char path[DLG_TEXT_SIZE];
    bool found = false;
    dlg_prop::read_text(DLG_SEP_FULL, path, &found);
    // Only the lookup is done here. Null means no argument or no such object, and the kind is left
    // to the caller, as vector_copy_to_string expects an object and not an array.
    cls_item *it = found ? cls_follow_quiet(dlg_find_object(path)) : nullptr;
    *kind = cls_kind_of(it);
    return it;
}

// Replaces the vector's contents by those of another array. The source is checked before anything
// is changed: 111 when it is not found, 109 when it is not an array.
int vector_copy_from()
{
    own_members m;
    if (int rc = find_own("svector_copyFromArray", &m, true))
        return rc;
    int kind = 0;
    cls_item *source = read_array_path(&kind);
    if (!source) {
        dlg_debug("svector_copyFromArray source array key not found\n");
        return 111;
    }
    if (kind != CLS_ARRAY) {
        dlg_debug("svector_copyFromArray source is not an array\n");
        return 109;
    }
    if (int rc = copy_elements(source, m.values))
        return rc;
    cls_set_double(m.size, cls_array_count(source) + 1);
    // The old position pointed into the earlier contents, so it goes back to 0.
    return cls_set_double(m.position, 0);
}

// The counterpart of vector_copy_from. Size and position play no part, because the length is taken
// from the values array itself.
int vector_copy_to()
{
    own_members m;
    if (int rc = find_own("svector_copyToArray", &m, false))
        return rc;
    int kind = 0;
    cls_item *dest = read_array_path(&kind);
    if (!dest) {
        dlg_debug("svector_copyToArray destination array key not found\n");
        return 111;
    }
    if (kind != CLS_ARRAY) {
        dlg_debug("svector_copyToArray destination is not an array\n");
        return 109;
    }
    return copy_elements(m.values, dest);
}

// Joins the elements with blanks into the value of a STRING property. The target is a property
// object, so the text goes into its value member and not into the object found by the path.
int vector_copy_to_string()
{
    own_members m;
    if (int rc = find_own("svector_copyToString", &m, false))
        return rc;
    int kind = 0;
    cls_item *dest = read_array_path(&kind);
    if (!dest) {
        dlg_debug("svector_copyToString destination STRING key not found\n");
        return 111;
    }
    if (kind != CLS_CLASS || !cls_isofclass(dest, "d_string")) {
        dlg_debug("svector_copyToString destination is not STRING \n");
        return 109;
    }
    cls_item *value = cls_follow_quiet(cls_member(dest, "value"));
    if (cls_kind_of(value) != CLS_STRING) {
        dlg_debug("svector_copyToString destination STRING value key not found\n");
        return 111;
    }
    std::string out;
    const int highest = cls_array_count(m.values);
    for (int k = 0; k <= highest; ++k) {
        const std::string t = element_text(m.values, k);
        // Empty elements are left out together with their blank: "a", "" and "b" give "a b".
        if (t.empty())
            continue;
        const std::string piece = out.empty() ? t : " " + t;
        // An element that would fill the buffer is passed over whole, and a shorter one after it
        // may still be added.
        if (out.size() + piece.size() >= (size_t)DLG_TEXT_SIZE)
            continue;
        out += piece;
    }
    return cls_set_string(value, out.c_str());
}

const dlg_prop::entry vectors[] = {
    {"store", vector_store},
    {"copyFromArray", vector_copy_from},
    {"copyToArray", vector_copy_to},
    {"copyToString", vector_copy_to_string},
    {"dropall", vector_dropall},
    {"findstr", vector_findstr},
    {"swap", vector_swap},
};

}  // namespace

// The table's length is taken from the array itself, so a new row in vectors is found without any
// other change.
dlg_member_fn vector_member(const char *name) { return dlg_prop::lookup(vectors, std::size(vectors), name); }
