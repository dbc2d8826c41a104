// In-place reading of the dataset's variable list.
#include "ui/panes/varlist_fill.h"

#include <algorithm>
#include <cstring>

#include "include/korva/host/dataset.h"

namespace {

// The view points into text itself, and strnlen reads at most width bytes, so a longer text is cut
// without looking for its end.
std::string_view cut(const char *text, size_t width) { return std::string_view(text, strnlen(text, width)); }

}  // namespace

// Skipped variables leave no gap: with "(e)" third of four, out receives 1, 2, 4 and the result is
// 3, so an index in out does not give the variable number.
int32_t varlist_numbers(int32_t *out, int32_t cap)
{
    const uint32_t k = (uint32_t)host_data_var_count();
    int32_t n = 0;
    // Only "(e)" begins with a parenthesis, so one byte of each name decides.
    for (uint32_t v = 1; v <= k && n < cap; ++v) {
        const char *name = host_data_var_name_ref((int32_t)v);
        if (name[0] != '(' || std::strcmp(name, "(e)") != 0)
            out[n++] = (int32_t)v;
    }
    return n;
}

bool varlist_any_label() { return host_data_any_var_label(); }

std::string_view varlist_name(int32_t varnum) { return cut(host_data_var_name_ref(varnum), VARLIST_NAME_MAX); }

// The label arrives with its length, so it is cut by size: 400 bytes give the first 320.
std::string_view varlist_label(int32_t varnum)
{
    const std::string_view label = host_data_var_label_view(varnum);
    return label.substr(0, std::min<size_t>(label.size(), VARLIST_LABEL_MAX));
}

std::string_view varlist_type(int32_t varnum) { return cut(host_data_type_name(host_data_var_storage(varnum)), VARLIST_TYPE_MAX); }

std::string_view varlist_format(int32_t varnum) { return cut(host_data_var_format_ref(varnum), VARLIST_FORMAT_MAX); }

std::string_view varlist_vallab(int32_t varnum) { return cut(host_data_var_vallab_ref(varnum), VARLIST_VALLAB_MAX); }
