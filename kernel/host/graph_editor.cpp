// The desktop's entries to the graph editor: the editor state the bridge
// keeps in a device, the bridge's calls, the class objects and the data set
// the editor's windows read.
#include "include/korva/host/graph_editor.h"

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/style/style_catalogue.h"
#include "kernel/programs/cls/cls_ref.h"

// Serves the graph editor's windows from three sources: the ged_ fields kept in a gr_device, the
// bridge's functions, and lookups of class objects and data set values. Because the editor state
// sits in the device, each graph has its own and it ends with the device. Class objects are named
// by reference text and looked up afresh on each call, so no object pointer is held between calls.
// The assertion keeps the timer number equal on both sides, since a timer started under one number
// would not be recognised under another.
static_assert(HOST_GRAPH_EDITOR_BUSY_TIMER == GEDI_BUSY_TIMER_ID, "the door's busy timer is the bridge's");

// ---- the editor state of a device -------------------------------------------

int host_graph_editor_mode(const gr_device *dev) { return dev->ged_mode; }

// The mode is stored as given, while the on/off setters below turn any nonzero value into 1.
void host_graph_editor_set_mode(gr_device *dev, int mode) { dev->ged_mode = mode; }

int host_graph_editor_dragable(const gr_device *dev) { return dev->ged_dragable; }

bool host_graph_editor_extent_valid(const gr_device *dev) { return dev->ged_extent_valid != 0; }

int host_graph_editor_extent_kind(const gr_device *dev) { return dev->ged_extent_kind; }

// Points at the device's own numbers, so they can change under the caller. Copy them if they must
// outlast the next change or the device.
const int32_t *host_graph_editor_extent(const gr_device *dev) { return dev->ged_extent; }

// Comes from the drawing state st, as host_graph_x_extent does, and not from the editor's
// ged_extent.
int32_t host_graph_editor_y_extent(const gr_device *dev) { return dev->st.y_extent; }

// Copies the plot record field by field into the windows' own type, so the result keeps its values
// when the device's record changes later. A field added to gr_ged_plot must be added to
// host_graph_editor_plot and to this list too, or it never reaches the windows.
host_graph_editor_plot host_graph_editor_plot_of(const gr_device *dev)
{
    const gr_ged_plot &g = dev->ged_plot;
    host_graph_editor_plot p;
    p.serset = g.serset;
    p.obs = g.obs;
    p.xvar = g.xvar, p.yvar = g.yvar, p.xvar2 = g.xvar2, p.yvar2 = g.yvar2;
    p.xscale = g.xscale, p.xoff = g.xoff, p.yscale = g.yscale, p.yoff = g.yoff;
    p.msize = g.msize;
    p.label_dx = g.label_dx, p.label_dy = g.label_dy;
    p.label_pos_var = g.label_pos_var;
    return p;
}

bool host_graph_editor_dragging(const gr_device *dev) { return dev->ged_dragging != 0; }

void host_graph_editor_set_dragging(gr_device *dev, int on) { dev->ged_dragging = on ? 1 : 0; }

// This flag can be set from here, but no entry here reads it back.
void host_graph_editor_set_pending(gr_device *dev, int on) { dev->ged_pending = on ? 1 : 0; }

// This and the other string getters of the editor state return references into the device. The
// text follows later changes and dies with the device, so copy it to keep it.
const std::string &host_graph_editor_toolbar_word(const gr_device *dev) { return dev->ged_toolbar_word; }

const std::string &host_graph_editor_toolbar_object(const gr_device *dev) { return dev->ged_toolbar_object; }

int host_graph_editor_toolbar_kind(const gr_device *dev) { return dev->ged_toolbar_kind; }

int host_graph_editor_toolbar_index(const gr_device *dev) { return dev->ged_toolbar_index; }

bool host_graph_editor_key(const gr_device *dev) { return dev->ged_key != 0; }

bool host_graph_editor_key2(const gr_device *dev) { return dev->ged_key2 != 0; }

const std::string &host_graph_editor_key_object(const gr_device *dev) { return dev->ged_key_object; }

const std::string &host_graph_editor_browser_object(const gr_device *dev) { return dev->ged_browser_object; }

// Stores a copy, so the caller's string may go away afterwards. A reference taken earlier from
// host_graph_editor_browser_object shows the new text.
void host_graph_editor_set_browser_object(gr_device *dev, const std::string &object)
{
    dev->ged_browser_object = object;
}

bool host_graph_editor_busy(const gr_device *dev) { return dev->ged_busy != 0; }

// Busy is set through the bridge and not by a direct store like the flags around it, because the
// bridge keeps a timer along with it. Writing ged_busy here would bypass that handling.
void host_graph_editor_set_busy(gr_device *dev, int busy) { gedi_set_busy(dev, busy); }

void host_graph_editor_stop_busy_timer(gr_device *dev) { gedi_stop_busy_timer(dev); }

bool host_graph_editor_recording(const gr_device *dev) { return dev->ged_recording != 0; }

// Recording and its pause are two independent flags. Turning recording off leaves the pause flag
// as it was, so a caller that wants a clean start has to set both.
void host_graph_editor_set_recording(gr_device *dev, int on) { dev->ged_recording = on ? 1 : 0; }

bool host_graph_editor_recording_paused(const gr_device *dev) { return dev->ged_recording_paused != 0; }

void host_graph_editor_set_recording_paused(gr_device *dev, int on) { dev->ged_recording_paused = on ? 1 : 0; }

bool host_graph_editor_undo_ok(const gr_device *dev) { return dev->ged_undo_ok != 0; }

bool host_graph_editor_redo_ok(const gr_device *dev) { return dev->ged_redo_ok != 0; }

const std::string &host_graph_editor_undo_label(const gr_device *dev) { return dev->ged_undo_label; }

const std::string &host_graph_editor_redo_label(const gr_device *dev) { return dev->ged_redo_label; }

void host_graph_editor_clear_dirty(const gr_device *dev) { graph_clear_dirty(dev); }

// ---- the bridge -------------------------------------------------------------

int host_graph_editor_debug_level() { return gedi_debug_level; }

// The caller must look at the result, since false is the only sign it gets that the editor did not
// open.
bool host_graph_editor_open(gr_device *dev, int show) { return gedi_open_editor(dev, show); }

void host_graph_editor_browser_select(gr_device *dev, const char *object, int show)
{
    gedi_browser_select(dev, object, show);
}

bool host_graph_editor_object_ref_ok(const std::string &text) { return gedi_object_ref_ok(text); }

// ---- the class objects the editor reads -------------------------------------

bool host_graph_editor_object_exists(const char *ref) { return cls_find_followed(ref) != nullptr; }

bool host_graph_editor_object_of_class(const char *ref, const char *cls)
{
    cls_item *it = cls_find_followed(ref);
    // The first test stops on a null item, so an unknown reference gives false and cls_isofclass
    // is not called for it.
    return it && cls_isofclass(it, cls);
}

std::string host_graph_editor_object_class(const char *ref)
{
    cls_item *it = cls_find_followed(ref);
    // Either the object or its class name can be missing, and both cases leave name null.
    const char *name = it ? cls_class_name_of(it) : nullptr;
    // The null test is needed because a std::string cannot be built from a null pointer; the
    // caller sees an empty name for an unknown object.
    return name ? name : "";
}

// Test the result before using the number, because an unknown reference is reported only through
// the return value.
bool host_graph_editor_object_double(const char *ref, double *out) { return cls_find_double(ref, out); }

bool host_graph_editor_object_doubles(const char *ref, std::vector<double> *out) { return cls_find_doubles(ref, out); }

int host_graph_editor_load_styles(const char *kind) { return style_files_load_styles(kind); }

// ---- the selected plot's data set ---------------------------------------------

long long host_graph_editor_serset_rows(int serset) { return serset_use_rows(serset); }

// No data set is named in this call, unlike host_graph_editor_serset_rows, so the values come from
// whichever set the kernel has in use.
bool host_graph_editor_serset_values(long long i, const int *vars, int n, double *out)
{
    return serset_values_at(i, vars, n, out);
}
