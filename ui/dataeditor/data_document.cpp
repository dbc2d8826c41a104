// The Data Editor's document.
#include "ui/dataeditor/data_document.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "include/korva/host/dataset.h"
#include "include/korva/host/files.h"
#include "include/korva/host/memory.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// A typed name: at most 128 bytes and the NUL, as host_data_name_resolve
// needs.
constexpr int DATAED_NAME_BUF = 129;

bool is_url(const std::string &s)
{
    size_t i = 0;
    while (i < s.size() && (std::isalnum((unsigned char)s[i]) || s[i] == '-')) ++i;
    return i > 0 && s.compare(i, 3, "://") == 0;
}

// The creating flag stays set when the grid was built without a frame or its window failed to
// open, so callers ignore commands until a window exists.
bool busy(const DataDocument *doc) { return !doc->grid || doc->grid->creating; }

}  // namespace

int dataed_doc_create_grid(DataDocument *doc, const dataed_frame_info *frame)
{
    // 1.
    auto *g = static_cast<DataGrid *>(host_mem_alloc(sizeof(DataGrid)));
    if (!g) return host_session_report(909);
    // The record is raw memory and no constructor runs, so this gives every field its zero or null
    // start.
    std::memset(static_cast<void *>(g), 0, sizeof *g);
    doc->grid = g;
    // 2.
    g->colmap = gcm_create();
    if (!g->colmap) {
        host_mem_free(g);
        doc->grid = nullptr;
        return host_session_report(909);
    }
    // 3.
    doc->width_table = static_cast<int32_t *>(host_mem_alloc(sizeof(int32_t) * DATAED_WIDTH_ENTRIES));
    g->sel = gridsel_create();
    // Both results are checked together. The map and the selection are reached through g, so they
    // go before g itself.
    if (!doc->width_table || !g->sel) {
        gcm_destroy(&g->colmap);
        host_mem_free(doc->width_table);
        gsel_destroy(g->sel);
        host_mem_free(g);
        doc->width_table = nullptr;
        doc->grid = nullptr;
        return host_session_report(909);
    }
    // Every column starts at the default width, so that the first layout,
    // made before the widths are measured, reads no unset entry.
    std::fill(doc->width_table, doc->width_table + DATAED_WIDTH_ENTRIES, 10);
    // 4.
    g->creating = 1;
    g->live_filter = 1;
    g->filter_stale = 0;
    // Lent, not owned: the table must outlive the grid's use of it, and the document frees it.
    g->col_width = doc->width_table;
    // 5.
    if (!frame) return 0;
    // 6.
    g->logfont = frame->font;
    const int rc = dataed_create_window(frame->edit_mode, nullptr, g, frame->opened_by_command);
    // A failure here leaves doc->grid set and creating at 1, and dataed_doc_close still has to
    // free everything.
    if (rc) return rc;
    g->creating = 0;
    return 0;
}

void dataed_doc_close(DataDocument *doc)
{
    DataGrid *g = doc->grid;
    if (g) {
        // A font chosen while the document was open outlives it.
        CDePrefManager::Instance().SaveFont();
        gsel_destroy(g->sel);
        // Each pointer is cleared as its object goes, so that the window's teardown below finds
        // null and no freed memory in the record.
        g->sel = nullptr;
        host_mem_free(g->row_obs);
        g->row_obs = nullptr;
        gcm_destroy(&g->colmap);
        dataed_destroy_window(g);
    }
    // Freed only after the window is gone, because g->col_width points to this table until then.
    host_mem_free(doc->width_table);
    doc->width_table = nullptr;
    host_mem_free(g);
    doc->grid = nullptr;
}

void dataed_doc_update_title(DataDocument *doc)
{
    std::string name = host_data_filename();
    if (name.empty() || name.size() > 5286) {
        char buf[256];
        doc->title = host_text("ui_core", "FN_UNTITLED", buf, sizeof buf);
        return;
    }
    if (is_url(name)) {
        // The last component cannot be longer than the whole name, so this size also has room for
        // the NUL. When the component comes out empty, the title stays the full URL.
        std::string file(name.size() + 1, '\0');
        host_file_split_path(name.c_str(), nullptr, file.data());
        file.resize(std::strlen(file.c_str()));
        if (!file.empty()) name = file;
    }
    doc->title = name;
}

void dataed_doc_refresh_after_command(DataDocument *doc, int values_changed, int structure_changed)
{
    DataGrid *g = doc->grid;
    if (!g) return;
    // Comes before the early return, so the title follows a new file name even when no data
    // changed.
    dataed_doc_update_title(doc);
    if (!values_changed && !structure_changed) return;
    if (structure_changed) gcm_refresh(g->colmap);
    else if (host_data_counter_vars() != 0) gcm_prune_esample(g->colmap);
    if (structure_changed) {
        uint32_t all = 0;
        // Counts the variables not named "(e)". With 10 variables, one of them "(e)", all is 9: a
        // map of 9 columns is unfiltered, one of 8 is filtered. The map must have been refreshed
        // first.
        for (uint32_t v = 1; v <= (uint32_t)host_data_var_count(); ++v) all += std::strcmp(host_data_var_name_ref((int32_t)v), "(e)") != 0;
        g->vars_filtered = (uint32_t)gcm_count(g->colmap) != all;
        g->ep.refresh(g, 15, nullptr, 1);
    } else {
        // A display format or a name changed (or only values): the columns'
        // widths follow the formats and names, at the window's width now.
        dataed_col_widths(g);
        g->ep.refresh(g, 5, nullptr, 0);
    }
}

int64_t dataed_location_obs(const char *text)
{
    int64_t n = 0;
    for (const char *p = text; *p >= '0' && *p <= '9'; ++p) {
        const int d = *p - '0';
        // Tests before multiplying, since signed overflow is undefined. At n = 922337203685477580
        // a next digit of 7 still fits, while 8 saturates.
        if (n > (INT64_MAX - d) / 10) return INT64_MAX;
        n = n * 10 + d;
    }
    return n;
}

void dataed_doc_location_jump(DataDocument *doc, const char *text)
{
    if (busy(doc)) return;
    DataGrid *g = doc->grid;
    const std::string t = text ? text : "";
    std::string var, obs;
    const size_t br = t.find('[');
    if (br != std::string::npos) {
        var = t.substr(0, br);
        const size_t close = t.find(']', br + 1);
        // Without a closing bracket obs stays empty and reads as 0, so "price[12" moves only to
        // the variable.
        if (close != std::string::npos) obs = t.substr(br + 1, close - br - 1);
    } else if (t.find(' ') != std::string::npos) {
        const size_t sp = t.find(' ');
        var = t.substr(0, sp);
        obs = t.substr(sp + 1);
    } else {
        // A single word is tried both ways: "price" has no leading digits and gives observation 0,
        // which is skipped.
        var = obs = t;
    }
    const int64_t o = dataed_location_obs(obs.c_str());
    if (o > 0) g->ep.goto_obs(g, o);
    // Cut to 128 characters, at most 127 bytes.
    std::string name;
    int chars = 0;
    // Only bytes that start a UTF-8 character count. The loop ends right after the 128th such
    // byte, perhaps inside that character, but the name then has at least 128 bytes and the trim
    // below removes it.
    for (size_t i = 0; i < var.size() && chars < 128; ++i) {
        const unsigned char c = (unsigned char)var[i];
        if ((c & 0xC0) != 0x80) {
            ++chars;
            if (chars > 128) break;
        }
        name += (char)c;
    }
    while (name.size() > 127) {
        name.pop_back();
        while (!name.empty() && ((unsigned char)name.back() & 0xC0) == 0x80) name.pop_back();
        // Drops a lead byte left without its continuation bytes: 126 ASCII letters and a two-byte
        // character make 128 bytes and end as 126.
        if (!name.empty() && ((unsigned char)name.back() & 0xC0) == 0xC0) name.pop_back();
    }
    char buf[DATAED_NAME_BUF];
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, name.data(), name.size());
    if (!name.empty() && host_data_name_resolve(buf)) g->ep.goto_var(g, buf);
}

void dataed_doc_file_new(DataDocument *doc)
{
    DataGrid *g = doc->grid;
    if (!g || !g->edit_mode) return;
    if (host_data_changed() && !gui_confirm_lose_changed_data(nullptr)) return;
    g->ep.submit(g, "clear");
}

void dataed_doc_toggle_labels(DataDocument *doc)
{
    if (busy(doc)) return;
    DataGrid *g = doc->grid;
    g->show_labels = !g->show_labels;
    g->ep.redraw(g);
}
