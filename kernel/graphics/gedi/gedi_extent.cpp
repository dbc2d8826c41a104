// The bridge's state, the object-kind tables, object operands and the
// extent state of a device.
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/gedi/gedi_args.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_ref.h"

// Holds the bridge's shared state and answers three questions for the command handlers: which code
// a word has, whether an object operand resolves, and what a device without an extent looks like.
// The window hooks live here as one object for the whole process, and callers test a hook before
// they use it.
gedi_window_host gedi_host;
gedi_state gedi;

namespace {

// Codes are not unique: "spike", "rcap" and "rline" all give 4 for the toolbar, so a code cannot
// be turned back into its word. Nor do the two tables agree throughout: "dot" is 27 for extents
// and 28 for the toolbar, where 27 is "grideditor".
struct kind_row {
    const char *word;
    int code;
};

// Extents: object-class words and their kind codes.
const kind_row OBJECT_KINDS[] = {
    {"line", 1},       {"scatter", 2},      {"area", 3},         {"spike", 4},       {"bar", 5},
    {"barm", 6},       {"markerlabel", 7},  {"textbox", 8},      {"axis", 9},        {"arrow", 10},
    {"pieslice", 11},  {"graph", 12},       {"bygraph", 13},     {"legend", 14},     {"plotregion", 15},
    {"pcarrow", 16},   {"refline", 17},     {"dropline", 18},    {"connected", 19},  {"rectangle", 20},
    {"marker", 21},    {"dotplotline", 22}, {"boxplot", 23},     {"barregion", 24},  {"boxregion", 25},
    {"dotregion", 26}, {"dot", 27},         {"none", 0},         {"", 0},
};

// The contextual toolbar: the same words with range-plot, grid and contour
// additions, "dot" on a toolbar of its own; tested in this order.
const kind_row TOOLBAR_KINDS[] = {
    {"area", 3},         {"bar", 5},          {"barm", 6},          {"spike", 4},      {"rcap", 4},
    {"rline", 4},        {"axis", 9},         {"line", 1},          {"scatter", 2},    {"sunflower", 2},
    {"markerlabel", 7},  {"textbox", 8},      {"arrow", 10},        {"pieslice", 11},  {"graph", 12},
    {"bygraph", 13},     {"pcarrow", 16},     {"refline", 17},      {"dot", 28},       {"plotregion", 15},
    {"grid", 15},        {"legend", 14},      {"dropline", 18},     {"connected", 19}, {"rconnected", 19},
    {"rectangle", 20},   {"marker", 21},      {"dotplotline", 22},  {"boxplot", 23},   {"barregion", 24},
    {"boxregion", 25},   {"dotregion", 26},   {"grideditor", 27},   {"contour", 29},   {"contourline", 30},
    {"none", 0},         {"", 0},
};

// The row count comes from the array type, so a row can be added without changing a number. The
// match is exact, case included: "Line" gives -1, while null is treated as the empty word and
// gives 0.
template <size_t N>
int kind_lookup(const kind_row (&rows)[N], const char *word)
{
    if (!word) word = "";
    for (const kind_row &r : rows)
        if (std::strcmp(r.word, word) == 0) return r.code;
    return -1;
}

}  // namespace

int gedi_object_kind(const char *word) { return kind_lookup(OBJECT_KINDS, word); }
int gedi_toolbar_kind(const char *word) { return kind_lookup(TOOLBAR_KINDS, word); }

const char *gedi_object_arg()
{
    const char *t = gedi_token(&interp.parse, GEDI_SEP_REFERENCE);
    return *t ? t : nullptr;
}

int gedi_object_check(const char *ref)
{
    // Handles the null from gedi_object_arg before strcmp sees it; the message then carries an
    // empty token.
    if (!ref) return err_msg_arg("", 25, 101);
    if (std::strcmp(ref, ".") == 0) return 0;
    int kind = 0;
    uint32_t length = 0;
    cls_item *item = nullptr;
    const char *rest = nullptr;
    cls_find(ref, &kind, &length, &item, &rest);
    // Finding an item is not enough: the lookup must also have used up the whole reference. A
    // reference that resolves only in its first part leaves text in rest and is refused.
    if (item && rest && *rest == '\0') return 0;
    return err_msg_arg(ref, 25, 101);
}

void gedi_extent_reset(gr_device *dev)
{
    if (!dev) return;
    dev->ged_extent_valid = 0;
    dev->ged_dragging = 0;
    for (int32_t &v : dev->ged_extent) v = 0;
    gr_ged_plot &p = dev->ged_plot;
    // -1 stands for none because 0 is a real index here: sub_plotextent stores the first variable
    // as 0.
    p.serset = p.obs = -1;
    p.xvar = p.yvar = p.xvar2 = p.yvar2 = -1;
    // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
    // capacity. npoints is zeroed with it so that the count never outlives the points.
    std::vector<double>().swap(p.points);
    std::vector<double>().swap(p.points2);
    p.npoints = 0;
}
