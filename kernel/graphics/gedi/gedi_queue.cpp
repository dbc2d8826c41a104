// The commands the graph window queues to its graph object, and the busy
// cursor.
#include <cctype>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/l10n_texts.h"

int gedi_queue(const char *line, int hidden)
{
    if (!line || std::strpbrk(line, "\r\n")) return 1;
    if (!gedi_host.push_text) return 0;
    std::string bytes;
    if (hidden) bytes += '\xFF';
    bytes += line;
    bytes += '\r';
    gedi_host.push_text(bytes.c_str());
    return 0;
}

bool gedi_object_ref_ok(const std::string &text)
{
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    // A reference may begin with "." (a global object).
    size_t at = text[0] == '.' ? 1 : 0;
    for (;;) {
        const size_t end = text.find_first_of(".[", at);
        const std::string name = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Letters (a byte beyond ASCII counts as one), digits and "_" only,
        // not a digit first: no blank, quote, macro character or control
        // byte. (The length is the line's to bound.)
        if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
        for (const char ch : name) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c < 0x80 && !std::isalnum(c) && c != '_') return false;
        }
        at = end;
        while (at != std::string::npos && text[at] == '[') {
            const size_t close = text.find(']', at);
            if (close == std::string::npos || close == at + 1) return false;
            for (size_t i = at + 1; i < close; ++i)
                if (text[i] < '0' || text[i] > '9') return false;
            at = close + 1 < text.size() ? close + 1 : std::string::npos;
        }
        if (at == std::string::npos) return true;
        if (text[at] != '.') return false;
        ++at;
    }
}

bool gedi_object_ref_ok(const char *text) { return text && gedi_object_ref_ok(std::string(text)); }

namespace {

std::string member_line(const gr_device *dev, const char *member)
{
    return std::string(".") + dev->name + "." + member;
}

// A device whose graph name may head a member line.
bool named(const gr_device *dev) { return dev && gedi_object_ref_ok(dev->name); }

}  // namespace

bool gedi_open_editor(gr_device *dev, int show)
{
    if (!named(dev)) return true;
    const std::string line = member_line(dev, "OpenEditor");
    const bool editing = gedi_host.editing && gedi_host.editing();
    if (editing || gedi_debug_level != 0) {
        gedi_queue(line.c_str(), !show);
        return true;
    }
    if (gedi_host.set_cursor) gedi_host.set_cursor(1);
    int rc = 0;
    if (!cmd_exec_for_gui(line.c_str(), &rc, show ? 1 : 0)) {
        // The slots are reused by later look-ups: keep copies.
        const std::string main_text = l10n_ui_ex(0, "GRAPH_MSGBOX_GRAPH_EDITOR_CANNOT_BE_STARTED_KORVA_BUSY");
        const std::string detail = l10n_ui_ex(1, "PDIALOG_MSGBOX_WAIT_UNTIL_KORVA_NOT_BUSY");
        if (gedi_host.error_box) gedi_host.error_box(main_text.c_str(), detail.c_str());
        if (gedi_host.set_cursor) gedi_host.set_cursor(0);
        return false;
    }
    if (gedi_host.set_cursor) gedi_host.set_cursor(0);
    return true;
}

void gedi_mode_change(gr_device *dev, int show)
{
    if (!named(dev)) return;
    gedi_queue(member_line(dev, "ModeChange").c_str(), !show);
}

void gedi_browser_select(gr_device *dev, const char *object, int show)
{
    if (!named(dev)) return;
    if (!object || std::strcmp(object, ".") == 0) object = "";
    if (*object && !gedi_object_ref_ok(object)) return;
    const std::string line = member_line(dev, "BrowserSelect") + " " + object;
    gedi_queue(line.c_str(), !show);
}

void gedi_stop_busy_timer(gr_device *dev)
{
    if (!dev) return;
    if (dev->ged_cursor_timer != 0 && gedi_host.kill_timer) gedi_host.kill_timer(dev, dev->ged_cursor_timer);
    dev->ged_cursor_timer = 0;
}

void gedi_set_busy(gr_device *dev, int busy)
{
    if (!dev) return;
    const bool was_busy = dev->ged_busy != 0;
    dev->ged_busy = busy ? 1 : 0;
    gedi_stop_busy_timer(dev);
    if (busy) {
        // A second busy finds the frame disabled by the first: the state
        // before the first is the one to restore.
        if (!was_busy) gedi.window_was_enabled = gedi_host.frame_enabled && gedi_host.frame_enabled(dev) == 1;
        if (gedi_host.frame_enable) gedi_host.frame_enable(dev, 0);
        if (gedi_host.start_timer)
            dev->ged_cursor_timer = gedi_host.start_timer(dev, GEDI_BUSY_TIMER_ID, GEDI_BUSY_TIMER_MS);
        if (gedi_host.timer_tick) gedi_host.timer_tick(dev);
        return;
    }
    if (gedi.window_was_enabled && gedi_host.frame_enable) gedi_host.frame_enable(dev, 1);
    gedi.window_was_enabled = gedi_host.frame_enabled && gedi_host.frame_enabled(dev) == 1;
}

gr_device *gedi_device()
{
    gr_device *dev = gr_find_device(current_graph_name(), GR_KIND_WINDOW);
    return dev && dev->win_view ? dev : nullptr;
}
