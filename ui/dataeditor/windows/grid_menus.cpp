// The grid's context menus and the commands they carry.
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/texts.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

// The predicates the menu builder asks before it enables an item; they run through hook(), which
// takes an unset one as a no.
dataed_action_hooks dataed_actions;

namespace {

// The clipboard format of the grid's private copy.
const char *const PRIVATE_CLIP = DATACLIP_MIME;

QString menu_key(const char *key)
{
    char buf[1024];
    return QString::fromUtf8(host_text("menu", key, buf, sizeof buf));
}

// When the text cannot be formatted the key itself is returned, so a submenu title is never left
// blank.
QString menu_fmt(const char *key, const char *arg)
{
    char buf[1024];
    if (!host_text_printf(buf, sizeof buf, "menu", key, "%s", arg)) return QString::fromUtf8(key);
    return QString::fromUtf8(buf);
}

QAction *item(QMenu *m, int id, const QString &text, bool enabled)
{
    QAction *a = m->addAction(text);
    // The identifier travels in the action's data; dataed_grid_menu_chosen and dataed_edit_menu
    // read it back to pick the command.
    a->setData(id);
    a->setEnabled(enabled);
    return a;
}

bool hook(bool (*f)(DataGrid *), DataGrid *g) { return f && f(g); }

int32_t cur_var(DataGrid *g) { return dataed_col_var(g, g->cur_col); }
const char *var_name(int32_t v) { return host_data_var_name_ref(v); }
const char *var_vlabel(int32_t v) { return host_data_var_vallab_ref(v); }

bool clipboard_text(bool *private_form)
{
    *private_form = false;
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    // Without clipboard data both answers are no: the flag was cleared before this return.
    if (!md) return false;
    *private_form = md->hasFormat(QString::fromLatin1(PRIVATE_CLIP));
    return md->hasText();
}

// The two value-label submenus are offered for the current cell when it
// holds a variable and an observation of the data, and the selection is
// one cell or names one column.
bool one_cell_or_column(DataGrid *g, int32_t *v)
{
    *v = cur_var(g);
    if (!g->edit_mode || *v <= 0) return false;
    const int64_t obs = dataed_row_obs(g, g->cur_row);
    // The test for less than 1 comes first, so a negative observation never reaches the unsigned
    // cast, where it would turn into a huge number.
    if (obs < 1 || (uint64_t)obs > host_data_shown_nobs()) return false;
    const int32_t kind = g->sel->cb.kind(g->sel);
    if (kind == GSEL_CELL) return true;
    // A block passes too when it is one column wide, however many rows it spans.
    if (kind == GSEL_BLOCK || kind == GSEL_COLUMNS) return g->sel->cb.col_count(g->sel, -1) == 1;
    return false;
}

// The menu's own command on the chosen item, or 0 when it went elsewhere.
void assign_value(DataGrid *g, QAction *a)
{
    // The checked state as built (a triggered item has toggled since).
    if (a->property("built_checked").toBool()) return;
    // The value is read back out of the item's text, from its last pair of parentheses. "Low (bad)
    // (2)" is cut at the last ")" to "Low (bad) (2", and what follows the last "(" is "2".
    // Parentheses inside the label therefore do no harm, as long as the builder keeps the code at
    // the end.
    std::string text = a->text().toUtf8().toStdString();
    if (text.size() > 32040) text.resize(32040);
    const size_t close = text.rfind(')');
    if (close != std::string::npos) text.resize(close);
    const size_t open = text.rfind('(');
    if (open == std::string::npos) return;
    const std::string value = text.substr(open + 1);
    if (value.empty()) return;
    // The scroll position is taken before the commit, because dataed_after_move is given the
    // corner as it was before the change.
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    dataed_commit(g, value.c_str());
    dataed_after_move(g, l, t);
}

// Attaches by submitting a command line rather than by changing the data directly. For a variable
// foreign and a set origin the line is "label values foreign origin"; the bracketed none item
// gives "label values foreign .".
void attach_label(DataGrid *g, QAction *a)
{
    const int32_t v = cur_var(g);
    if (v <= 0) return;
    // "<none>" detaches: the set's name becomes ".".
    const QString text = a->text();
    // The none item is recognised by its text, so this must look up the same key that
    // dataed_attach_label_menu used to build it.
    const std::string set = text == menu_key("ITEM_NONE_BRACKETED") ? std::string(1, '.') : text.toUtf8().toStdString();
    std::string line = "label values ";
    line.append(var_name(v)).append(1, ' ').append(set);
    // The line and its carriage return go in whole: a line cut short would
    // join the user's next one.
    gui_submit_command_text(line);
}

}  // namespace

QString dataed_menu_text(const char *key, const char *shortcut)
{
    QString t = menu_key(key);
    // Qt shows what follows a tab in a menu text as the shortcut column. This only displays the
    // keys; no shortcut is bound to the action here.
    if (shortcut) t += QLatin1Char('\t') + QString::fromLatin1(shortcut);
    return t;
}

QString dataed_value_code_text(int32_t code)
{
    // The 26 codes above HOST_VALLAB_CODE_DOT become letters: one above gives ".a", 26 above gives
    // ".z". Other codes print as plain decimal numbers.
    if (code > HOST_VALLAB_CODE_DOT && code <= HOST_VALLAB_CODE_DOT + 26)
        return QStringLiteral(".") + QChar(QLatin1Char((char)('a' + (code - HOST_VALLAB_CODE_DOT - 1))));
    return QString::number(code);
}

QMenu *dataed_assign_value_menu(DataGrid *g, QMenu *parent)
{
    QMenu *sub = parent->addMenu(menu_key("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL"));
    // Greyed from the start, so the early returns below leave a visible but closed submenu.
    sub->menuAction()->setEnabled(false);
    int32_t v = 0;
    if (!one_cell_or_column(g, &v)) return sub;
    const char *set_name = var_vlabel(v);
    if (!set_name[0]) return sub;
    sub->setTitle(menu_fmt("TOOLS_ASSIGN_VALUE_FROM_VALUE_LABEL_FMT", set_name));
    // With a whole column selected the title still names the label set, but the submenu stays
    // greyed: a value is assigned to a single cell only.
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) return sub;
    sub->menuAction()->setEnabled(true);
    const int32_t count = host_vlab_count(set_name);
    if (count < 1 || count > HOST_VLAB_MAX_ENTRIES) return sub;
    // Exactly 100 entries are still listed; from 101 on a single greyed line stands in for them,
    // and the entries are not fetched at all.
    if (count > 100) {
        char buf[512];
        const QString t = QStringLiteral("<") +
                          QString::fromUtf8(host_text("menu", "TOOLS_ERROR_TOO_MANY_VALUES", buf, sizeof buf)) +
                          QStringLiteral(">");
        item(sub, DATAED_CMD_NONE, t, false);
        return sub;
    }
    std::vector<host_vallab_entry> entries;
    if (!host_data_vallab(set_name, &entries)) return sub;
    const int64_t obs = dataed_row_obs(g, g->cur_row);
    int32_t current = HOST_VALLAB_CODE_DOT - 1;   // no entry has it
    // The cell is compared as a label code, the form the entries use. A string variable keeps the
    // starting value, so no entry is ticked.
    if (host_data_var_is_numeric(v)) current = host_data_vallab_code(host_data_num_cell(v, obs));
    for (int i = 0; i < (int)entries.size(); ++i) {
        const int32_t code = entries[(size_t)i].code;
        // The label as written: its "&" is no mnemonic mark, nor a control
        // character a shortcut column.
        const QString t = gui_menu_item_text(QString::fromStdString(entries[(size_t)i].text)) + QStringLiteral(" (") +
                          dataed_value_code_text(code) + QStringLiteral(")");
        QAction *a = item(sub, DATAED_CMD_ASSIGN_FIRST + i, t, true);
        a->setCheckable(true);
        a->setChecked(code == current);
        a->setProperty("built_checked", code == current);
    }
    return sub;
}

// Lists the label sets under the current variable's name and ticks the attached one. It is offered
// for a cell or a single column, as a label belongs to the whole variable; a string variable
// leaves it greyed.
QMenu *dataed_attach_label_menu(DataGrid *g, QMenu *parent)
{
    QMenu *sub = parent->addMenu(menu_key("TOOLS_ATTACH_VALUE_LABEL_TO_VARIABLE"));
    sub->menuAction()->setEnabled(false);
    int32_t v = 0;
    if (!one_cell_or_column(g, &v)) return sub;
    if (!host_data_var_is_numeric(v)) return sub;
    sub->menuAction()->setEnabled(true);
    sub->setTitle(menu_fmt("TOOLS_ATTACH_VALUE_LABEL_TO_VARIABLE_FMT", var_name(v)));
    const std::string mine = var_vlabel(v);
    QAction *none = item(sub, DATAED_CMD_DETACH, menu_key("ITEM_NONE_BRACKETED"), true);
    none->setCheckable(true);
    bool checked = false;
    const std::vector<std::string> sets = host_data_vallab_sets();
    int id = DATAED_CMD_ATTACH_FIRST;
    // Sets beyond the identifier range are left out. An identifier past DATAED_CMD_ATTACH_LAST
    // would not be routed to attach_label when chosen.
    for (size_t k = 0; k < sets.size() && id <= DATAED_CMD_ATTACH_LAST; ++k, ++id) {
        const std::string &name = sets[k];
        QAction *a = item(sub, id, QString::fromStdString(name), true);
        a->setCheckable(true);
        if (!mine.empty() && mine == name) {
            a->setChecked(true);
            checked = true;
        }
    }
    // The none item is ticked when no listed set matched: the variable has no label, or its
    // label's name is not among the items.
    none->setChecked(!checked);
    return sub;
}

// Fills the menu from the grid's state at this moment, so the selection must be settled before the
// call. Items that do not apply are greyed rather than left out.
void dataed_build_grid_menu(DataGrid *g, QMenu *m)
{
    const int32_t kind = g->sel->cb.kind(g->sel);
    const bool cell = kind == GSEL_CELL;
    item(m, DATAED_CMD_COPY, dataed_menu_text("EDIT_COPY", "Ctrl+C"), host_data_var_count() > 0);
    bool private_form = false;
    const bool text = clipboard_text(&private_form);
    const bool paste = cell && g->edit_mode && text;
    item(m, DATAED_CMD_PASTE, dataed_menu_text("EDIT_PASTE", "Ctrl+V"), paste);
    // Paste Special is for text from elsewhere: when the clipboard also holds the grid's private
    // form, only the plain Paste is enabled.
    item(m, DATAED_CMD_PASTE_SPECIAL, dataed_menu_text("EDIT_PASTE_SPECIAL", "Ctrl+Alt+V"), paste && !private_form);
    m->addSeparator();
    item(m, DATAED_CMD_SELECT_ALL, dataed_menu_text("EDIT_SELECT_ALL", "Ctrl+A"), true);
    m->addSeparator();
    QMenu *data = m->addMenu(menu_key("DATA"));
    // The generate and insert items need all three: a frame that has a grid, no command pending,
    // and edit mode.
    const bool ready = hook(dataed_actions.frame_has_grid, g) && !g->cmd_pending && g->edit_mode;
    // Generating works on columns and inserting observations on rows, so a selection of whole rows
    // greys the first pair and one of whole columns the second. A single cell allows both.
    const bool gen = ready && (cell || kind == GSEL_COLUMNS);
    const bool ins = ready && (cell || kind == GSEL_ROWS);
    item(data, DATAED_CMD_GENERATE_INSERT, menu_key("TOOLS_GENERATE_INSERT"), gen);
    item(data, DATAED_CMD_GENERATE_ADD, menu_key("TOOLS_GENERATE_ADD"), gen);
    item(data, DATAED_CMD_REPLACE, menu_key("TOOLS_REPLACE"), hook(dataed_actions.can_replace, g));
    data->addSeparator();
    item(data, DATAED_CMD_INSOBS_INSERT, menu_key("TOOLS_INSOBS_INSERT"), ins);
    item(data, DATAED_CMD_INSOBS_ADD, menu_key("TOOLS_INSOBS_ADD"), ins);
    item(data, DATAED_CMD_SORT, menu_key("TOOLS_SORT"), hook(dataed_actions.can_sort, g));
    data->addSeparator();
    QMenu *labels = data->addMenu(menu_key("TOOLS_VALUE_LABELS_M"));
    dataed_assign_value_menu(g, labels);
    dataed_attach_label_menu(g, labels);
    labels->addSeparator();
    item(labels, DATAED_CMD_MANAGE_LABELS, menu_key("TOOLS_MANAGE_VALUELABELS"), g->edit_mode != 0);
    QAction *hide = item(labels, DATAED_CMD_HIDE_LABELS, menu_key("TOOLS_HIDE_VALUELABELS"), true);
    hide->setCheckable(true);
    // The tick means hidden, the reverse of show_labels.
    hide->setChecked(g->show_labels == 0);
    item(data, DATAED_CMD_KEEP_SELECTED, menu_key("TOOLS_KEEPSELECTED"), hook(dataed_actions.can_keep_selected, g));
    item(data, DATAED_CMD_DROP_SELECTED, menu_key("TOOLS_DROPSELECTED"), hook(dataed_actions.can_drop_selected, g));
    data->addSeparator();
    item(data, DATAED_CMD_DESTRING, menu_key("TOOLS_DESTRING"), hook(dataed_actions.can_destring, g));
    item(data, DATAED_CMD_TOSTRING, menu_key("TOOLS_TOSTRING"), hook(dataed_actions.can_tostring, g));
    item(data, DATAED_CMD_ENCODE, menu_key("TOOLS_ENCODE"), hook(dataed_actions.can_encode, g));
    item(data, DATAED_CMD_DECODE, menu_key("TOOLS_DECODE"), hook(dataed_actions.can_decode, g));
    m->addSeparator();
    const bool cols = kind == GSEL_COLUMNS && g->sel->cb.col_count(g->sel, dataed_col_count(g)) > 0;
    item(m, DATAED_CMD_HIDE_SELECTED, menu_key("TOOLS_HIDE_SELECTED_VARS"), cols);
    item(m, DATAED_CMD_SHOW_ONLY_SELECTED, menu_key("TOOLS_SHOW_ONLY_SELECTED_VARS"), cols);
    item(m, DATAED_CMD_UNFILTER, menu_key("TOOLS_UNFILTER_DATA"), g->obs_filtered || g->vars_filtered);
    m->addSeparator();
    item(m, DATAED_CMD_PREFERENCES, menu_key("EDIT_PREFERENCES"), true);
    item(m, DATAED_CMD_FONT, menu_key("POPUP_FONT"), true);
}

void dataed_grid_menu(DataGrid *g, GridFrameWidget *frame, QWidget *window, const QPoint &pos, const QPoint &global)
{
    // 1. The press moves the selection unless it lies inside it.
    QPoint p = pos;
    // The hit test and the header bounds below are in the cells widget's coordinates, so a press
    // in another window is mapped there first.
    if (window != frame->cells()) p = frame->cells()->mapFrom(window, pos);
    const int32_t kind = g->sel->cb.kind(g->sel);
    const bool in_numbers = p.x() >= 0 && p.x() < g->rowhead_width;
    const bool in_header = p.y() >= g->header_top && p.y() < g->header_top + g->row_pitch;
    // A single cell always gives way to the press. Selected columns are dropped by a press in the
    // row numbers, and selected rows by one in the header, since neither press can lie inside
    // them.
    bool move = kind == GSEL_CELL || (kind == GSEL_COLUMNS && in_numbers) || (kind == GSEL_ROWS && in_header);
    int i = 0, j = 0;
    // The cell under the press (a header's press counts as the cell below it).
    if (!move && dataed_hit_test(g, p.x(), p.y(), &i, &j)) {
        // The hit test counts from 1 at the visible corner: with left_col 5 and i 3 the press is
        // on column 7.
        const int64_t c = (int64_t)g->left_col + i - 1, r = g->top_row + j - 1;
        gsel_rect_t rect;
        g->sel->cb.rect(&rect, g->sel);
        // The rectangle's bounds are inclusive, so a press on its last row or column keeps the
        // selection.
        move = c < rect.first_col || c > rect.last_col || r < rect.first_row || r > rect.last_row;
    }
    if (move) {
        const int32_t l = g->left_col;
        const int64_t t = g->top_row;
        // As a left click there: the after-move update, and the frame's
        // panes and bars follow the new selection.
        if (dataed_click(g, p.x(), p.y(), 0, 0, nullptr)) dataed_after_move(g, l, t);
        if (dataed_windows.toolbar_update) dataed_windows.toolbar_update(g);
    }
    // 2. to 5.
    QMenu menu(window);
    // Built only after the selection has moved, because the enabled states and the submenus read
    // the selection and the current cell.
    dataed_build_grid_menu(g, &menu);
    QAction *chosen = dataed_menu_exec(&menu, global);
    if (chosen) dataed_grid_menu_chosen(g, frame, chosen);
}

void dataed_grid_menu_chosen(DataGrid *g, GridFrameWidget *frame, QAction *a)
{
    const int id = a->data().toInt();
    // An open cell edit is settled before any command runs; if it cannot be, the choice is dropped
    // and nothing changes.
    if (!dataed_settle_edit(g)) return;
    if (id >= DATAED_CMD_ASSIGN_FIRST && id <= DATAED_CMD_ASSIGN_LAST) {
        assign_value(g, a);
    } else if (id >= DATAED_CMD_DETACH && id <= DATAED_CMD_ATTACH_LAST) {
        attach_label(g, a);
    } else if (id == DATAED_CMD_HIDE_LABELS) {
        // Checked meant hidden: the labels show again, and the reverse.
        const bool was_checked = g->show_labels == 0;
        a->setChecked(!was_checked);
        g->show_labels = was_checked ? 1 : 0;
        dataed_redraw(g);
        dataed_windows_repaint(g);
    } else if (id != 0 && frame) {
        frame->command(id);
    }
}

// The menu of the cell's edit box. It shares identifiers with the grid's menu, but its commands
// act on the line edit's own text and do not pass through dataed_grid_menu_chosen.
void dataed_edit_menu(DataGrid *g, QLineEdit *editor, const QPoint &global)
{
    QMenu menu(editor);
    const bool selected = editor->hasSelectedText();
    bool private_form = false;
    const bool text = clipboard_text(&private_form);
    item(&menu, DATAED_CMD_CUT, dataed_menu_text("EDIT_CUT", "Ctrl+X"), selected);
    item(&menu, DATAED_CMD_COPY, dataed_menu_text("EDIT_COPY", "Ctrl+C"), selected);
    item(&menu, DATAED_CMD_PASTE, dataed_menu_text("EDIT_PASTE", "Ctrl+V"), g->edit_mode && text);
    item(&menu, DATAED_CMD_DELETE, dataed_menu_text("EDIT_DELETE", "Del"), selected);
    menu.addSeparator();
    item(&menu, DATAED_CMD_SELECT_ALL, dataed_menu_text("EDIT_SELECT_ALL", "Ctrl+A"), true);
    const QCursor old = editor->cursor();
    editor->setCursor(Qt::ArrowCursor);
    // Raised only while the menu is open. The flag and the cursor are both put back before the
    // test for a dismissed menu, so that return cannot leave them set.
    dataed_mouse.menu_up = true;
    QAction *chosen = dataed_menu_exec(&menu, global);
    dataed_mouse.menu_up = false;
    editor->setCursor(old);
    if (!chosen) return;
    switch (chosen->data().toInt()) {
    case DATAED_CMD_CUT: editor->cut(); break;
    case DATAED_CMD_COPY: editor->copy(); break;
    case DATAED_CMD_PASTE: editor->paste(); break;
    case DATAED_CMD_DELETE: editor->del(); break;
    case DATAED_CMD_SELECT_ALL: editor->selectAll(); break;
    default: return;
    }
    // Passes the text on to the value box after the command. A plain QLineEdit fails the cast and
    // is left at that.
    if (auto *e = qobject_cast<GridCellEdit *>(editor)) e->textToValueBox();
}
