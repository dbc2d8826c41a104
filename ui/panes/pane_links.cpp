// The panes' shared links: the Command window, the insertion target, the
// filter delay and the report look.
#include "ui/panes/pane_links.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>

#include "include/korva/host/dataset.h"

// Holds the process-wide records through which the panes reach the Command window, the do-file
// editor and the input that last had the focus. They start out null, and the helpers test a
// pointer before they use it, so a pane may call them before a link is filled or after its window
// is gone. The remaining functions are small services with no state of their own.
gui_cmdwin_link_t gui_cmdwin_link;
insert_target gui_insert_target;
gui_doedit_link_t gui_doedit_link;

bool gui_cmdwin_exists() { return gui_cmdwin_link.window != nullptr; }

void gui_cmdwin_set_text(const std::string &text, bool keep_undo)
{
    if (gui_cmdwin_link.window && gui_cmdwin_link.set_text)
        gui_cmdwin_link.set_text(text, keep_undo);
}

std::string gui_cmdwin_get_text()
{
    if (gui_cmdwin_link.window && gui_cmdwin_link.get_text)
        return gui_cmdwin_link.get_text();
    return std::string();
}

void insert_target_send(const QString &text)
{
    if (gui_insert_target.insert)
        gui_insert_target.insert(text.toUtf8().constData(), gui_insert_target.window);
}

bool insert_target_in_open_dialog()
{
    QWidget *w = gui_insert_target.window;
    if (!w || w == gui_cmdwin_link.window || !w->isVisible())
        return false;
    // A field that shares the Command window's top-level window is not in a dialog. Without a
    // Command window a visible target is enough.
    return !gui_cmdwin_link.window || w->window() != gui_cmdwin_link.window->window();
}

bool insert_target_is_command_window()
{
    return gui_cmdwin_link.window && gui_insert_target.window == gui_cmdwin_link.window;
}

int gui_filter_delay_ms()
{
    // With 1250 variables, one of them "(e)", n is 1249 and the delay 12; below 100 variables it
    // is 0.
    int n = (int)host_data_nvars();
    if (n > 0 && host_data_var_find("(e)") > 0)
        --n;
    return n / 100;
}

void gui_report_apply_theme(QTreeView *report)
{
    report->setRootIsDecorated(false);
    report->setUniformRowHeights(true);
    report->setItemsExpandable(false);
    report->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report->setSelectionBehavior(QAbstractItemView::SelectRows);
    report->setAllColumnsShowFocus(true);
    report->header()->setSectionsMovable(true);
    report->header()->setSortIndicatorShown(true);
}

std::string gui_utf8_prefix(const std::string &text, size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    // text[n] exists here because the text is longer than max_bytes. With a two-byte character at
    // bytes 4 and 5 and max_bytes 5, n goes back to 4 and the character is left out whole.
    size_t n = max_bytes;
    // Back off over continuation bytes to the start of the cut character.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}
