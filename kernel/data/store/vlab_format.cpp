// Values by their value labels in a display format, and formats widened to
// the labels.
#include "kernel/data/store/vlab_format.h"

#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Widest field a display format may ask for.
constexpr int kMaxField = 2045;

}  // namespace

// Every way to a label must succeed: a set and a format are given, the value may carry a label,
// and the set has an entry for it. Otherwise the number is formatted. Either way the text ends up
// in the shared display buffer.
int dfmt_value_labeled(const char *format, double x, const vlab_set *set)
{
    if (set && format) {
        int w = dfmt_field_width(format);
        char label[kMaxField + 1];
        // The field width limits the copied bytes, and vlab_text lowers it to what the buffer
        // holds. Index 0 is a valid hit, while a miss at insert position 0 gives -1, hence the
        // test for >= 0.
        if (vlab_check_value(x, false) == 0 && vlab_text(set, x, label, w, sizeof label) >= 0) {
            dfmt_text_field(numfmt.display_buffer, format, label);
            return static_cast<int>(std::strlen(numfmt.display_buffer));
        }
    }
    dfmt_number(format, x, 0);
    return 0;
}

char *dfmt_value_labeled_to(char *dest, const char *format, double x, const vlab_set *set)
{
    // The keeper must outlive the copy below, because the buffer's former content comes back when
    // it goes out of scope.
    numfmt_keep keep;
    dfmt_value_labeled(format, x, set);
    std::strcpy(dest, numfmt.display_buffer);
    return dest;
}

char *dfmt_value_labeled_field(char *dest, size_t n, const char *format, double x, const vlab_set *set)
{
    if (n == 0) return dest;
    numfmt_keep keep;
    dfmt_value_labeled(format, x, set);
    return dfmt_buffer_field(dest, n);
}

void dfmt_widen_for_labels(int first, int last)
{
    const dsa_mirror &m = dsa_sys.mirror;
    if (!m.typ || !m.fmt || !m.lbl) return;
    if (first < 1) first = 1;
    // The range is cut to the existing variables, so 0..99 with 5 variables runs over 1..5.
    if (last > static_cast<int>(m.K)) last = static_cast<int>(m.K);
    for (int v = first; v <= last; ++v) {
        storage_type t = m.typ[v - 1];
        if (t <= ST_STR_MAX || t == ST_STRL) continue;
        // Names lie in slots of fixed size: variable 3 starts at 2 * DSA_LBL_SLOT. An empty slot
        // names no set.
        const char *lname = m.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT;
        if (!*lname) continue;
        const vlab_set *set = vlab_find(lname);
        if (!set) continue;
        dfmt_widen_for(m.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, vlab_max_text_len(set));
    }
}
