// The graph editor's fields of the devices, kept beside the device records.
#include "ui/graph/gedit_device.h"

#include <QApplication>

#include <map>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// Keeps the editor's per-device values in one map keyed by the device's address, and asks a graph
// object to open its editor. The getters go through read(), which hands out a shared empty record
// for an unknown device and adds nothing to the map, while a setter creates the entry on its first
// write. gedit_device_forget has to run when a device goes, or a later device at the same address
// would start with the old values.
struct editor_fields {
    std::string cur_object;
    bool busy = false;
    int sel_kind_code = 0;
    bool recording_paused = false;
    gedit_undo_state undo;
};

std::map<const gr_device *, editor_fields> &fields()
{
    static std::map<const gr_device *, editor_fields> m;
    return m;
}

const editor_fields &read(const gr_device *dev)
{
    static const editor_fields none;
    auto it = fields().find(dev);
    return it == fields().end() ? none : it->second;
}

}  // namespace

// The pointer leads into the stored string, so it holds only until the next gedit_set_cur_object
// or gedit_device_forget for that device.
const char *gedit_cur_object(const gr_device *dev) { return read(dev).cur_object.c_str(); }
void gedit_set_cur_object(gr_device *dev, const char *object) { fields()[dev].cur_object = object ? object : ""; }
const char *gedit_graph_name(const gr_device *dev) { return dev ? dev->name : ""; }
bool gedit_busy(const gr_device *dev) { return read(dev).busy; }
void gedit_set_busy(gr_device *dev, bool on) { fields()[dev].busy = on; }
int gedit_sel_kind_code(const gr_device *dev) { return read(dev).sel_kind_code; }
void gedit_set_sel_kind_code(gr_device *dev, int code) { fields()[dev].sel_kind_code = code; }
bool gedit_recording_paused(const gr_device *dev) { return read(dev).recording_paused; }
void gedit_set_recording_paused(gr_device *dev, bool on) { fields()[dev].recording_paused = on; }
gedit_undo_state gedit_undo_of(const gr_device *dev) { return read(dev).undo; }
void gedit_set_undo(gr_device *dev, const gedit_undo_state &st) { fields()[dev].undo = st; }
void gedit_device_forget(const gr_device *dev) { fields().erase(dev); }

bool gedit_open_editor(gr_device *dev, bool visible)
{
    if (!dev || !dev->name[0])
        return true;
    const std::string line = graph_member_line(dev->name, "OpenEditor");
    if (graph_frames_editing() || gedi_debug_level != 0) {
        // Below debug level 3 the line is hidden (graph_send_hidden).
        (void)visible;
        graph_send_hidden(line);
        return true;
    }
    // The line runs while the caller waits, hence the wait cursor. It is taken down before the
    // message box, which would otherwise come up under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ran = graph_run_now(line);
    QApplication::restoreOverrideCursor();
    if (!ran) {
        gui_msgbox(GUI_MB_ERROR, nullptr, gui_msgbox_text("GRAPH_MSGBOX_GRAPH_EDITOR_CANNOT_BE_STARTED_KORVA_BUSY").c_str(),
                   gui_msgbox_text("PDIALOG_MSGBOX_WAIT_UNTIL_KORVA_NOT_BUSY").c_str(), (const char *)nullptr);
        return false;
    }
    return true;
}

void gedit_stop_busy_timer(gr_device *dev) { gedit_set_busy(dev, false); }
