// The grid's outer window, cell window and in-cell editor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/de_view_prefs.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_paint.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBackingStore>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

// Turns keys, mouse, wheel, scroll bars and menu commands into moves and selection changes on a
// DataGrid, and shows them in an outer window that takes the keys, a cell window with the scroll
// bars, and a line edit laid over the current cell. Handlers save left_col and top_row, change the
// grid, then pass the saved values to dataed_after_move, which lays out, scrolls, places the
// editor and asks for a repaint. With double buffering, repaint requests join into one posted
// event that paints a spare picture and copies only the changed pixel rows to the screen.
dataed_window_hooks dataed_windows;
// One record for the process, reset when a cell window is created. drag_col and drag_row hold the
// cell a drag last reached, and in_tick tells a drag made by the autoscroll timer from one made by
// a mouse event.
dataed_mouse_state dataed_mouse;

namespace {

int open_dialog_default(const char *defname, const char *dlgname, QWidget *owner)
{
    const int rc = host_dialog_open_by_name(defname, dlgname, false, "", owner, 1, nullptr);
    // A dialog that does not open (its definition file not installed) says
    // which one it was, as the Data menu's items do.
    if (rc) host_dialog_open_error_box(rc, defname);
    return rc;
}

QAction *menu_exec_default(QMenu *menu, const QPoint &global) { return menu->exec(global); }

bool font_dialog_default(QFont *font, QWidget *owner)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, gui_font_as_shown(*font), owner, QString(), QFontDialog::MonospacedFonts);
    // Written back only on OK, so a cancelled dialog leaves the caller's font as it was.
    if (ok) *font = f;
    return ok;
}

// These three give null for a null grid and for a grid whose windows are gone, because the outer
// window's destructor clears the handles. Callers test the result before they use it.
GridFrameWidget *frame_of(DataGrid *g) { return g ? static_cast<GridFrameWidget *>(g->hwnd_frame) : nullptr; }
GridCellsWidget *cells_of(DataGrid *g) { return g ? static_cast<GridCellsWidget *>(g->hwnd_cells) : nullptr; }
GridCellEdit *edit_of(DataGrid *g) { return g ? static_cast<GridCellEdit *>(g->hwnd_edit) : nullptr; }

void toolbar(DataGrid *g)
{
    if (dataed_windows.toolbar_update) dataed_windows.toolbar_update(g);
}

// The frame's own window is preferred; without that hook, or when it gives null, the top-level
// window around the grid owns the dialogs.
QWidget *owner_window(DataGrid *g)
{
    if (dataed_windows.frame_window)
        if (QWidget *w = dataed_windows.frame_window()) return w;
    GridFrameWidget *f = frame_of(g);
    return f ? f->window() : nullptr;
}

// Reduces the selection to the current cell, so cur_row and cur_col must already hold the new
// position.
void collapse(DataGrid *g) { g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col); }

// A move done at once, or after the kernel's refresh when a commit has
// just submitted a command.
void move_now_or_later(DataGrid *g, int32_t code, bool later)
{
    if (later) {
        // pending_top is the index of the last entry, so it is raised before the store. With a
        // limit of 8 the last slot used is 7, and further moves are dropped.
        if (g->pending_top < DATAED_MAX_PENDING - 1) g->pending_moves[++g->pending_top] = code;
        return;
    }
    dataed_move(g, code);
}

// At least 1 even in an empty dataset, so the clamps from 1 to the last row or column have a valid
// range.
int64_t last_row(const DataGrid *g) { return std::max<int64_t>(g->n_rows, 1); }
int32_t last_col(const DataGrid *g) { return std::max(dataed_col_count(g), 1); }

// Keeps the moving corner of a key-extended selection in view.
void show_corner(DataGrid *g)
{
    // Changes left_col and top_row only; the caller's dataed_after_move lays the grid out. The
    // corner is kept off the last column shown: with left_col 1 and 10 visible columns, column 9
    // stays put and column 10 scrolls. Rows follow the same rule.
    if (g->anchor_col < g->left_col) g->left_col = std::max(1, g->anchor_col);
    else if (g->anchor_col > g->left_col + g->visible_cols - 2)
        g->left_col = std::max(1, std::min(dataed_first_col_for(g, g->anchor_col), last_col(g)));
    if (g->anchor_row < g->top_row) g->top_row = std::max<int64_t>(1, g->anchor_row);
    else if (g->anchor_row > g->top_row + g->visible_rows - 2) dataed_top_for_row(g, g->anchor_row);
}

// Moves the selection's far corner to (col, row), keeping its kind (one
// cell becomes a block).
void extend_to(DataGrid *g, int32_t col, int64_t row)
{
    GridSelection *s = g->sel;
    int32_t kind = s->cb.kind(s);
    if (kind == GSEL_CELL) {
        kind = GSEL_BLOCK;
        g->anchor_col = g->cur_col;
        g->anchor_row = g->cur_row;
    }
    // The current cell is the fixed corner and the anchor the one that moves, and min and max let
    // it cross over. From current column 3, row 5, a move to column 1, row 7 selects columns 1 to
    // 3 and rows 5 to 7. Steps past an edge stop at the edge.
    g->anchor_col = std::clamp(col, 1, last_col(g));
    g->anchor_row = std::clamp<int64_t>(row, 1, last_row(g));
    switch (kind) {
    case GSEL_ROWS:
        s->cb.set(s, GSEL_ROWS, 1, std::min(g->cur_row, g->anchor_row), last_col(g), std::max(g->cur_row, g->anchor_row));
        break;
    case GSEL_COLUMNS:
        s->cb.set(s, GSEL_COLUMNS, std::min(g->cur_col, g->anchor_col), 1, std::max(g->cur_col, g->anchor_col),
                  last_row(g));
        break;
    default:
        s->cb.set(s, GSEL_BLOCK, std::min(g->cur_col, g->anchor_col), std::min(g->cur_row, g->anchor_row),
                  std::max(g->cur_col, g->anchor_col), std::max(g->cur_row, g->anchor_row));
        break;
    }
    show_corner(g);
    dataed_redraw(g);
}

// The corner that moves: the anchor while a selection exists, else the
// current cell.
int32_t corner_col(DataGrid *g) { return dataed_sel_is_cell(g) && g->sel->cb.kind(g->sel) == GSEL_CELL ? g->cur_col : g->anchor_col; }
int64_t corner_row(DataGrid *g) { return dataed_sel_is_cell(g) && g->sel->cb.kind(g->sel) == GSEL_CELL ? g->cur_row : g->anchor_row; }

// Opens the editor on the value already there, as F2 and a double click do.
void start_editing(DataGrid *g, bool caret_end)
{
    dataed_set_editing(g, 1);
    // dataed_set_editing can leave editing off; then neither the focus nor the flag may change.
    if (!g->editing) return;
    // With this flag set, the editor keeps the arrow keys for its own text instead of passing them
    // to the grid.
    g->edit_dirty = 1;
    if (GridCellEdit *e = edit_of(g)) {
        e->setFocus();
        if (caret_end) e->end(false);
    }
    dataed_status_cell(g);
}

void backspace_clear(DataGrid *g, bool *result)
{
    if (g->editing) {
        dataed_show_value(g, g->shown_text, 0);
        *result = false;
        return;
    }
    if (dataed_cur_locked(g)) {
        dataed_show_value(g, "", 0);
        g->editing = 1;
        *result = true;
        return;
    }
    // dataed_windows_show_editor loads the editor from shown_text when it appears, so the text is
    // emptied before editing is turned on.
    g->shown_text[0] = '\0';
    dataed_set_editing(g, 1);
    if (GridCellEdit *e = edit_of(g)) {
        e->clear();
        e->setFocus();
    }
    dataed_show_value(g, "", 0);
    *result = false;
}

}  // namespace

// The modal steps go through these pointers and can be replaced. A replacement has to keep the
// meaning of the result: nonzero for a dialog that did not open, null for no item chosen, false
// for a cancelled font choice.
int (*dataed_open_dialog)(const char *, const char *, QWidget *) = open_dialog_default;
QAction *(*dataed_menu_exec)(QMenu *, const QPoint &) = menu_exec_default;
bool (*dataed_font_dialog)(QFont *, QWidget *) = font_dialog_default;

void dataed_refuse_change(DataGrid *g)
{
    host_session_beep();
    // A locked cell beeps; the browse mode says why nothing can be typed.
    if (!g->edit_mode && dataed_frame.read_only_notice) dataed_frame.read_only_notice(g);
}

// True for any selection of one row by one column, whatever its kind. One whole row in a grid with
// a single column passes too, so callers that need a plain cell also test for GSEL_CELL.
bool dataed_sel_is_cell(DataGrid *g)
{
    gsel_rect_t r;
    g->sel->cb.rect(&r, g->sel);
    return r.first_col == r.last_col && r.first_row == r.last_row;
}

void dataed_extend_right(DataGrid *g, bool ctrl)
{
    // At the last column the step to the right is held back by the clamp in extend_to.
    extend_to(g, ctrl ? last_col(g) : corner_col(g) + 1, corner_row(g));
}

// Returns true when the key moved the cursor or the selection. The caller must have saved left_col
// and top_row before the call and must run dataed_after_move after a true, since most branches
// here change the position without drawing. Keys that are not handled give false, and so does
// Delete on a larger selection.
bool dataed_nav_key(DataGrid *g, int key, bool shift, bool ctrl)
{
    static const int nav[] = {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_PageUp, Qt::Key_PageDown,
                              Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    const bool is_nav = std::find(std::begin(nav), std::end(nav), key) != std::end(nav);
    if (key == Qt::Key_Delete) {
        if (!dataed_sel_is_cell(g) || g->sel->cb.kind(g->sel) != GSEL_CELL) {
            // On a larger selection Delete drops the selected data through the frame's hook; a
            // missing hook or a refusal beeps instead. Only a single cell goes on to be cleared,
            // as with Backspace.
            if (dataed_actions.can_drop_selected && dataed_actions.can_drop_selected(g) &&
                dataed_actions.keep_drop_selected)
                dataed_actions.keep_drop_selected(g, 1);
            else
                host_session_beep();
            return false;
        }
        key = Qt::Key_Backspace;
    }
    if (key == Qt::Key_Backspace) {
        bool result = false;
        backspace_clear(g, &result);
        return result;
    }
    if (!is_nav) return false;
    // Keys without Shift enter a typed change first and collapse the
    // selection; a move after a submitted edit waits for the refresh.
    bool later = false;
    if (!shift) {
        // True from dataed_commit means a command was submitted, and moves made through
        // move_now_or_later are then queued.
        if (dataed_typed_change(g)) later = dataed_commit(g, g->shown_text);
        if (g->sel->cb.kind(g->sel) != GSEL_CELL || !dataed_sel_is_cell(g)) collapse(g);
    }
    const int32_t count = dataed_col_count(g);
    const int32_t kind = g->sel->cb.kind(g->sel);
    switch (key) {
    case Qt::Key_Tab:
        if (!shift) {
            // At the end of a row Tab goes on to the next one: with 5 variables, Tab in column 5
            // of row 3 lands in column 1 of row 4. With one observation or none it is a plain move
            // to the right.
            if (g->cur_col >= count && host_data_shown_nobs() > 1) {
                g->left_col = 1;
                dataed_set_cur_col(g, 1);
                move_now_or_later(g, DATAED_MOVE_DOWN, later);
            } else {
                move_now_or_later(g, DATAED_MOVE_RIGHT, later);
            }
        } else {
            // Shift+Tab moves the cursor (the selection collapses to it).
            if (dataed_typed_change(g)) later = dataed_commit(g, g->shown_text);
            collapse(g);
            // The reverse of Tab: from column 1 of row 4 to the last column of row 3, with
            // left_col moved so that this column is in view. In row 1 there is no row above to go
            // to, so it is a plain move to the left.
            if (g->cur_col <= 1 && g->cur_row > 1) {
                dataed_set_cur_col(g, std::max(count, 1));
                g->left_col = std::max(1, std::min(dataed_first_col_for(g, g->cur_col), std::max(count, 1)));
                move_now_or_later(g, DATAED_MOVE_UP, later);
            } else {
                move_now_or_later(g, DATAED_MOVE_LEFT, later);
            }
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter moves up and extends nothing, so it needs the same commit and collapse as a
        // key without Shift.
        if (shift) {
            if (dataed_typed_change(g)) later = dataed_commit(g, g->shown_text);
            collapse(g);
        }
        move_now_or_later(g, shift ? DATAED_MOVE_UP : DATAED_MOVE_DOWN, later);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One row less than the window shows, so one row stays in view as a link: 20 visible rows
        // extend by 19.
        const int64_t page = std::max(g->visible_rows - 1, 1);
        if (shift) extend_to(g, corner_col(g), corner_row(g) + (key == Qt::Key_PageDown ? page : -page));
        else if (key == Qt::Key_PageDown) dataed_page_down(g, 1);
        else dataed_page_up(g, 1);
        break;
    }
    case Qt::Key_End:
        if (shift) {
            // With Shift only the far corner moves and the current cell stays where it is; Ctrl
            // takes the corner to the last row as well.
            extend_to(g, last_col(g), ctrl ? last_row(g) : corner_row(g));
        } else {
            if (ctrl) dataed_set_cur_row(g, last_row(g));
            dataed_set_cur_col(g, last_col(g));
            // The new position is set first, then brought into view, and collapse comes last
            // because it reads cur_row and cur_col.
            dataed_show_current(g);
            collapse(g);
        }
        break;
    case Qt::Key_Home:
        if (shift) {
            extend_to(g, 1, ctrl ? 1 : corner_row(g));
        } else {
            if (ctrl) {
                dataed_set_cur_row(g, 1);
                g->top_row = 1;
            }
            dataed_set_cur_col(g, 1);
            g->left_col = 1;
            dataed_show_current(g);
            collapse(g);
        }
        break;
    case Qt::Key_Left:
        if (shift) {
            // Whole rows already span every column, so there is nothing to extend sideways and the
            // key scrolls the view instead. Whole columns do the same with Up and Down.
            if (kind == GSEL_ROWS) dataed_scroll_left(g);
            else extend_to(g, ctrl ? 1 : corner_col(g) - 1, corner_row(g));
        } else if (ctrl) {
            dataed_set_cur_col(g, 1);
            g->left_col = 1;
            dataed_show_current(g);
            collapse(g);
        } else {
            move_now_or_later(g, DATAED_MOVE_LEFT, later);
        }
        break;
    case Qt::Key_Right:
        if (shift) {
            if (kind == GSEL_ROWS) dataed_scroll_right(g);
            else dataed_extend_right(g, ctrl);
        } else if (ctrl) {
            dataed_set_cur_col(g, last_col(g));
            dataed_show_current(g);
            collapse(g);
        } else {
            move_now_or_later(g, DATAED_MOVE_RIGHT, later);
        }
        break;
    case Qt::Key_Up:
        if (shift) {
            if (kind == GSEL_COLUMNS) dataed_scroll_up(g);
            else extend_to(g, corner_col(g), ctrl ? 1 : corner_row(g) - 1);
        } else if (ctrl) {
            dataed_set_cur_row(g, 1);
            g->top_row = 1;
            dataed_show_current(g);
            collapse(g);
        } else {
            move_now_or_later(g, DATAED_MOVE_UP, later);
        }
        break;
    case Qt::Key_Down:
        if (shift) {
            if (kind == GSEL_COLUMNS) dataed_scroll_down(g);
            else extend_to(g, corner_col(g), ctrl ? last_row(g) : corner_row(g) + 1);
        } else if (ctrl) {
            // The last row, shown at the bottom of the window.
            dataed_set_cur_row(g, last_row(g));
            dataed_top_for_row(g, g->cur_row);
            dataed_layout(g);
            dataed_invalidate(g);
            collapse(g);
        } else {
            move_now_or_later(g, DATAED_MOVE_DOWN, later);
        }
        break;
    default:
        return false;
    }
    // Each move ends the editing. A typed change was entered further up, before the cursor left
    // the cell.
    dataed_set_editing(g, 0);
    // A selection shows its size in the status line, a single cell its own details.
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) dataed_status_size(g);
    else dataed_status_cell(g);
    toolbar(g);
    return true;
}

// Returns 1 only where Backspace or Delete is refused in browse mode, otherwise 0. That test
// stands before dataed_nav_key, which would clear the cell or drop the selection without looking
// at edit_mode.
int dataed_frame_keydown(DataGrid *g, int key, bool shift, bool ctrl)
{
    if (!g) return 0;
    // 1.
    if (shift && key == Qt::Key_Insert) {
        if (dataed_actions.paste) dataed_actions.paste(g);
        return 0;
    }
    // 2.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !g->edit_mode) {
        dataed_refuse_change(g);
        return 1;
    }
    // 3.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_ScrollLock) return 0;
    // The scroll position before the key; dataed_after_move compares the new position with it.
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    if (key == Qt::Key_F2) {
        // 4.
        if (!g->edit_mode || dataed_cur_locked(g)) {
            dataed_refuse_change(g);
            return 0;
        }
        start_editing(g, true);
    } else if (key == Qt::Key_F3) {
        // 5.
        // The document's Find Next or Previous: the active view's find bar.
        if (dataed_windows.find_again) {
            // The second argument is the direction: 1 for the next match, 0 with Shift for the
            // previous one.
            dataed_windows.find_again(g, shift ? 0 : 1);
        } else if (CDataView *view = dataed_active_view(); view && view->grid() == g) {
            view->showFindAndSearch(shift ? 0 : 1);
        }
    } else if (!dataed_nav_key(g, key, shift, ctrl)) {
        // 6.
        return 0;
    }
    // 7.
    dataed_after_move(g, l, t);
    return 0;
}

// Takes the text a key typed. The first character opens the editor and replaces the cell's value;
// later ones are added to what the editor holds.
void dataed_frame_char(DataGrid *g, const QString &text, bool ctrl)
{
    if (!g || ctrl || text.isEmpty()) return;
    const QChar c = text.at(0);
    // These characters belong to keys that dataed_frame_keydown has handled, so they must not be
    // typed into the cell as well.
    if (c == QLatin1Char('\b') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) return;
    if (c == QChar(0x1B)) {
        // Escape puts the cell's stored text back in the value box before editing ends, so the
        // typed text is given up and not entered.
        dataed_show_value(g, dataed_edit_text(g, g->cur_col, g->cur_row), 0);
        dataed_set_editing(g, 0);
        dataed_windows_repaint(g);
        return;
    }
    if (c.category() == QChar::Other_Control) return;
    if (!g->edit_mode || dataed_cur_locked(g)) {
        dataed_refuse_change(g);
        return;
    }
    const bool was_on = g->editing != 0;
    // Emptied before editing is turned on, since an editor that appears loads shown_text and would
    // otherwise show the old value in front of the new character.
    if (!was_on) g->shown_text[0] = '\0';
    dataed_set_editing(g, 1);
    GridCellEdit *e = edit_of(g);
    if (!e || !g->editing) return;
    if (!was_on) {
        e->setText(QString());
        e->selectAll();
    }
    // From here on the keys go to the editor itself, whose own handler copies the text to the
    // value box. This first character is inserted directly, so it is copied here.
    e->setFocus();
    e->insert(text);
    e->textToValueBox();
    dataed_windows_repaint(g);
}

void dataed_value_typed(DataGrid *g, const QString &text)
{
    if (!g || !g->edit_mode || dataed_cur_locked(g)) return;
    // Cut by bytes of UTF-8, not by characters, with one byte kept for the terminator: a limit of
    // 8 would leave 7 bytes of text.
    const QByteArray t = text.toUtf8().left(DATAED_CELL_TEXT - 1);
    std::memcpy(g->shown_text, t.constData(), (size_t)t.size());
    g->shown_text[t.size()] = '\0';
    // Read as a C string, shown_text ends at its first NUL, so the flag records that the typed
    // text had one.
    g->shown_nul = t.contains('\0') ? 1 : 0;
    dataed_set_editing(g, 1);
    if (GridCellEdit *e = edit_of(g); e && g->editing) e->setText(text);
    dataed_windows_repaint(g);
}

// Moves the selection's far corner during a mouse drag. The current cell stays fixed and the
// anchor follows the pointer; for whole rows or whole columns only the row or the column counts.
void dataed_drag_extend(DataGrid *g, int32_t col, int64_t row)
{
    GridSelection *s = g->sel;
    const int32_t kind = s->cb.kind(s);
    if (kind == GSEL_CELL || kind == GSEL_BLOCK) {
        // The pointer is still on the same corner, so there is no new rectangle to set and nothing
        // to redraw.
        if (col == g->anchor_col && row == g->anchor_row) {
            dataed_status_size(g);
            return;
        }
        s->cb.set(s, GSEL_BLOCK, std::min(g->cur_col, col), std::min(g->cur_row, row), std::max(g->cur_col, col),
                  std::max(g->cur_row, row));
        g->anchor_col = col;
        g->anchor_row = row;
    } else if (kind == GSEL_ROWS) {
        if (row != g->anchor_row) {
            s->cb.set(s, GSEL_ROWS, 1, std::min(g->cur_row, row), last_col(g), std::max(g->cur_row, row));
            g->anchor_row = row;
        }
    } else if (kind == GSEL_COLUMNS) {
        if (col != g->anchor_col) {
            s->cb.set(s, GSEL_COLUMNS, std::min(g->cur_col, col), 1, std::max(g->cur_col, col), last_row(g));
            g->anchor_col = col;
        }
    }
    dataed_redraw(g);
    // In a timer step autoscrollStep has already scrolled and called dataed_after_move with the
    // old position. The present one is passed here, so this call brings no further scroll.
    if (dataed_mouse.in_tick) dataed_after_move(g, g->left_col, g->top_row);
    else dataed_windows_repaint(g);
    dataed_status_size(g);
    toolbar(g);
}

// Finishes a move. old_left and old_top are the scroll position from before it, so callers save
// them first. The layout comes ahead of the steps that place things by column positions and
// visible counts, and the repaint request comes last, when the grid's state is settled.
void dataed_after_move(DataGrid *g, int32_t old_left, int64_t old_top)
{
    dataed_layout(g);
    dataed_scroll_from(g, old_left, old_top);
    dataed_invalidate_change(g);
    dataed_place_editor(g);
    dataed_scrollbars(g);
    dataed_windows_repaint(g);
}

void dataed_scrollbars(DataGrid *g)
{
    GridCellsWidget *w = cells_of(g);
    if (!w) return;
    // A scroll bar counts in int, so larger grids are scaled down to fit: up to 2147483647 rows
    // the scale is 1, and 5000000000 rows give 2.33, rounded up to 3.
    g->vscroll_scale = std::max(1.0, std::ceil((double)g->n_rows / 2147483647.0));
    const double scale = g->vscroll_scale;
    // With a scale of 1, 1000 laid-out rows and 30 visible ones, vmax is 1029 and the page 30, so
    // the bar runs from 1 to 1000 and its end puts the last row at the top of the window.
    const int64_t vmax = (int64_t)((double)(g->laid_out_rows + g->visible_rows - 1) / scale);
    const int vpage = std::max(1, (int)((double)g->visible_rows / scale));
    QScrollBar *v = w->vbar(), *h = w->hbar();
    // The bars are being set from the grid here, so their value and range signals are held back
    // until the function returns.
    const QSignalBlocker bv(v), bh(h);
    // The bar's range ends where the page's last line meets the range's end.
    v->setRange(1, (int)std::max<int64_t>(1, vmax - vpage + 1));
    v->setPageStep(vpage);
    v->setSingleStep(1);
    v->setValue((int)std::clamp<int64_t>((int64_t)((double)g->vscroll_pos / scale), 1, v->maximum()));
    v->setSliderPosition(v->value());
    // As for the rows: 12 columns with 8 visible give 19, and 19 - 8 + 1 lets left_col go up to
    // 12.
    const int hmax = dataed_col_count(g) + g->visible_cols - 1;
    const int hpage = std::max(1, g->visible_cols);
    h->setRange(1, std::max(1, hmax - hpage + 1));
    h->setPageStep(hpage);
    h->setSingleStep(1);
    h->setValue(std::clamp(g->left_col, 1, h->maximum()));
    h->setSliderPosition(h->value());
}

// Turns a scroll bar action into a new left_col or top_row and lays the grid out. It does not
// draw: the caller saves the old position and calls dataed_after_move. An unknown action changes
// nothing.
void dataed_scroll(DataGrid *g, bool vertical, int action, int pos)
{
    const int32_t count = dataed_col_count(g);
    if (!vertical) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: dataed_scroll_left(g); break;
        case QAbstractSlider::SliderSingleStepAdd: dataed_scroll_right(g); break;
        case QAbstractSlider::SliderPageStepSub: g->left_col = std::max(1, g->left_col - g->visible_cols); break;
        case QAbstractSlider::SliderPageStepAdd:
            // One column less than the window shows, so the last column seen becomes the first:
            // with 8 visible, left_col goes from 1 to 8.
            g->left_col = std::max(1, std::min(g->left_col + g->visible_cols - 1, std::max(count, 1)));
            break;
        case QAbstractSlider::SliderToMinimum:
            if (count > 1) g->left_col = 1;
            break;
        case QAbstractSlider::SliderToMaximum: g->left_col = std::max(count, 1); break;
        case QAbstractSlider::SliderMove: g->left_col = std::clamp(pos, 1, std::max(count, 1)); break;
        default: return;
        }
        dataed_layout(g);
        return;
    }
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: dataed_scroll_up(g); break;
    case QAbstractSlider::SliderSingleStepAdd: dataed_scroll_down(g); break;
    case QAbstractSlider::SliderPageStepSub: dataed_page_up(g, 0); break;
    case QAbstractSlider::SliderPageStepAdd: dataed_page_down(g, 0); break;
    case QAbstractSlider::SliderToMinimum: g->top_row = 1; break;
    case QAbstractSlider::SliderToMaximum: g->top_row = last_row(g); break;
    case QAbstractSlider::SliderMove: {
        g->vscroll_pos = pos;
        // Spreads the bar's positions over the rows. With 1000 rows, all laid out, and a scale of
        // 1, position 500 gives 499.5, cut to 499, plus 1, so row 500; position 1000 gives row
        // 1000. Position 1 or an empty layout gives row 1.
        int64_t row = 1;
        if (pos > 1 && g->laid_out_rows > 0)
            row = (int64_t)((double)pos * g->vscroll_scale / (double)g->laid_out_rows * (double)(g->n_rows - 1)) + 1;
        g->top_row = std::clamp<int64_t>(row, 1, last_row(g));
        break;
    }
    default: return;
    }
    dataed_layout(g);
}

void dataed_windows_show_editor(DataGrid *g, int on)
{
    GridCellEdit *e = edit_of(g);
    if (!e) return;
    if (!on) {
        if (e->isVisible()) {
            // Asked before hide, because a hidden widget loses the focus. It is handed to the
            // outer window so that the next key still reaches the grid.
            const bool had_focus = e->hasFocus();
            e->hide();
            if (had_focus && frame_of(g)) frame_of(g)->setFocus();
        }
        return;
    }
    // The current cell as a place in the window: column 7 with left_col 5 is screen column 3. A
    // cell scrolled off to the left or above gives less than 1 and the editor is not placed.
    const int i = (int)(g->cur_col - g->left_col + 1);
    const int j = (int)(g->cur_row - g->top_row + 1);
    if (i < 1 || i > DATAED_VISIBLE_COLS_MAX || j < 1) return;
    // The editor sits inside the current cell's frame. With column lines at 100 and 180 the frame
    // covers 101 to 179, and the editor 102 to 178.
    const int left = g->col_right[i - 1] + 2, right = g->col_right[i] - 1;
    const int top = g->header_top + j * g->row_pitch + 1;
    e->setGeometry(left, top, std::max(right - left, 1), std::max(g->row_height - 2, 1));
    if (!e->isVisible()) {
        // Loaded only when the editor appears. Moving an editor that is already open keeps the
        // text typed in it.
        e->setText(QString::fromUtf8(g->shown_text));
        e->show();
    }
}

void dataed_windows_focus(DataGrid *g)
{
    if (GridFrameWidget *f = frame_of(g)) f->setFocus();
}

// Does nothing while another window is the active one, or when the outer window already has the
// focus.
void dataed_windows_focus_if_active(DataGrid *g)
{
    GridFrameWidget *f = frame_of(g);
    QWidget *owner = owner_window(g);
    if (f && owner && owner->isActiveWindow() && !f->hasFocus()) f->setFocus();
}

void dataed_windows_repaint(DataGrid *g)
{
    // The cells only: the scroll bars repaint themselves when they change.
    if (GridCellsWidget *c = cells_of(g)) c->repaintCells();
}

// ---- the outer window ----

GridFrameWidget::GridFrameWidget(DataGrid *g, QWidget *parent) : QWidget(parent), grid_(g)
{
    setObjectName(QStringLiteral("KorvaEd"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The handle is stored before the children are made, and their handles once both exist.
    // applyFont needs both, as it sets the editor's font and lays out the cell window.
    g->hwnd_frame = this;
    if (!g->logfont) g->logfont = &dataed_font_block();
    cells_ = new GridCellsWidget(g, this);
    // The editor is a child of the cell window, so its geometry is in the same coordinates as the
    // painted cells.
    edit_ = new GridCellEdit(g, this, cells_);
    g->hwnd_cells = cells_;
    g->hwnd_edit = edit_;
    applyFont();
    // The top pixel row is left free for the line that paintEvent draws.
    cells_->setGeometry(0, 1, width(), std::max(height() - 1, 0));
}

GridFrameWidget::~GridFrameWidget()
{
    if (grid_) {
        // Cleared only while the grid still names this window, so the handle of another window is
        // left alone.
        if (grid_->hwnd_frame == this) grid_->hwnd_frame = nullptr;
        grid_->hwnd_cells = nullptr;
        grid_->hwnd_edit = nullptr;
    }
}

void GridFrameWidget::applyFont()
{
    DataGrid *g = grid_;
    // Runs first, since the editor takes g->font from it and the layout that follows depends on
    // the font's measures.
    dataed_apply_font(g);
    if (g->font) edit_->setFont(*g->font);
    cells_->relayout();
}

void GridFrameWidget::themeChanged()
{
    // The colours come first, as the redraw and both updates paint with them.
    dataed_palette_setup(grid_);
    dataed_redraw(grid_);
    cells_->update();
    update();
}

bool GridFrameWidget::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // QWidget::event would use Tab and Shift+Tab to move the focus to another widget, so they
        // are taken out before it sees them.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void GridFrameWidget::keyPressEvent(QKeyEvent *e)
{
    DataGrid *g = grid_;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int key = e->key();
    // Ctrl+C, Ctrl+V and Ctrl+A are the Edit menu's Copy, Paste and Select
    // All, shown there with these keys.
    if (ctrl && !shift && !(e->modifiers() & Qt::AltModifier) &&
        (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_A)) {
        // Goes through command(), so a typed change is entered first, just as when the menu item
        // is chosen.
        command(key == Qt::Key_C ? DATAED_CMD_COPY : key == Qt::Key_V ? DATAED_CMD_PASTE : DATAED_CMD_SELECT_ALL);
        e->accept();
        return;
    }
    // Qt reports Shift+Tab as a key of its own; the grid gets it as Tab with shift set, even if
    // the modifier is missing from the event.
    if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
    // The key is handled first as a move or function and then as text. Arrow keys bring no text,
    // so dataed_frame_char returns at once for them.
    dataed_frame_keydown(g, key, shift || e->key() == Qt::Key_Backtab, ctrl);
    // The character the key typed, as the system's WM_CHAR would bring it.
    if (key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Backspace)
        dataed_frame_char(g, e->text(), ctrl);
    e->accept();
}

void GridFrameWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the top pixel row is painted here; the cell window covers everything below it.
    p.fillRect(0, 0, width(), 1, QColor(dataed_colours.header_bg));
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    p.drawLine(0, 0, width() - 1, 0);
}

void GridFrameWidget::resizeEvent(QResizeEvent *)
{
    cells_->setGeometry(0, 1, width(), std::max(height() - 1, 0));
    cells_->update();
}

void GridFrameWidget::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    // A sideways movement wins when the wheel reports both directions at once.
    if (d.x() != 0) cells_->wheel(d.x(), true);
    else cells_->wheel(d.y(), false);
    e->accept();
}

void GridFrameWidget::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ThemeChange) themeChanged();
    QWidget::changeEvent(e);
}

void GridFrameWidget::focusInEvent(QFocusEvent *e) { QWidget::focusInEvent(e); }

void GridFrameWidget::command(int id)
{
    DataGrid *g = grid_;
    // The command may move the cursor or change the data: a typed change
    // not yet entered first.
    if (!dataed_settle_edit(g)) return;
    setFocus();
    // A hook that is not set makes its command do nothing.
    auto call = [g](void (*f)(DataGrid *)) {
        if (f) f(g);
    };
    switch (id) {
    case DATAED_CMD_COPY:
    case DATAED_CMD_COPY2: call(dataed_actions.copy); break;
    case DATAED_CMD_PASTE:
    case DATAED_CMD_PASTE2: call(dataed_actions.paste); break;
    case DATAED_CMD_PASTE_SPECIAL: call(dataed_actions.paste_special); break;
    case DATAED_CMD_SELECT_ALL:
        dataed_select_all(g);
        // Selecting all does not scroll, so the present position is passed as the old one.
        dataed_after_move(g, g->left_col, g->top_row);
        toolbar(g);
        break;
    case DATAED_CMD_GENERATE_INSERT:
    case DATAED_CMD_GENERATE_ADD:
        // The comparison makes the second argument 1 for the insert form and 0 for the add form of
        // the command.
        if (dataed_actions.launch_generate) dataed_actions.launch_generate(g, id == DATAED_CMD_GENERATE_INSERT);
        break;
    case DATAED_CMD_REPLACE: call(dataed_actions.launch_replace); break;
    case DATAED_CMD_INSOBS_INSERT:
    case DATAED_CMD_INSOBS_ADD:
        if (dataed_actions.launch_insobs) dataed_actions.launch_insobs(g, id == DATAED_CMD_INSOBS_INSERT);
        break;
    case DATAED_CMD_SORT: call(dataed_actions.launch_sort); break;
    case DATAED_CMD_KEEP_SELECTED:
    case DATAED_CMD_DROP_SELECTED:
        if (dataed_actions.keep_drop_selected) dataed_actions.keep_drop_selected(g, id == DATAED_CMD_DROP_SELECTED);
        break;
    case DATAED_CMD_DESTRING: call(dataed_actions.launch_destring); break;
    case DATAED_CMD_TOSTRING: call(dataed_actions.launch_tostring); break;
    case DATAED_CMD_ENCODE: call(dataed_actions.launch_encode); break;
    case DATAED_CMD_DECODE: call(dataed_actions.launch_decode); break;
    case DATAED_CMD_HIDE_SELECTED:
    case DATAED_CMD_SHOW_ONLY_SELECTED:
    case DATAED_CMD_UNFILTER: {
        // Saved before the filter changes which variables the columns stand for, so that
        // dataed_after_move sees where the window was.
        const int32_t l = g->left_col;
        const int64_t t = g->top_row;
        if (id == DATAED_CMD_HIDE_SELECTED) g->ep.hide_selected_vars(g);
        else if (id == DATAED_CMD_SHOW_ONLY_SELECTED) g->ep.keep_selected_vars(g);
        else g->ep.clear_filters(g, nullptr);
        call(dataed_actions.refresh_varlist);
        dataed_after_move(g, l, t);
        // The current column may now show another variable.
        toolbar(g);
        break;
    }
    case DATAED_CMD_PREFERENCES:
        if (dataed_actions.general_preferences) dataed_actions.general_preferences(GUI_PREFS_PAGE_DATAEDITOR);
        else gui_general_prefs(GUI_PREFS_PAGE_DATAEDITOR);
        break;
    case DATAED_CMD_FONT: {
        // A copy, so the dialog works on its own font; the shared font block is written only after
        // OK.
        QFont f = g->logfont ? *g->logfont : dataed_font_block();
        if (!dataed_font_dialog(&f, this)) break;
        dataed_font_block() = f;
        g->logfont = &dataed_font_block();
        applyFont();
        break;
    }
    case DATAED_CMD_MANAGE_LABELS:
        if (host_session_busy()) host_dialog_busy_box(owner_window(g));
        else call(dataed_actions.value_label_manager);
        break;
    default: break;
    }
}

// ---- the scroll bars ----

QRect GridScrollBar::thumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

// Skips the repaint when the thumb would land on the pixels it already covers. In a bar of 500
// pixels over a million rows, one row moves it by far less than a pixel. A null painted_ means
// there has been no paint yet, and the change goes through.
void GridScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderValueChange && !painted_.isNull() && thumbRect() == painted_) return;
    QScrollBar::sliderChange(change);
}

void GridScrollBar::paintEvent(QPaintEvent *e)
{
    // Recorded at the paint itself, so sliderChange compares with what is on the screen and not
    // with the last value set.
    painted_ = thumbRect();
    QScrollBar::paintEvent(e);
}

// ---- the cell window ----

GridCellsWidget::GridCellsWidget(DataGrid *g, GridFrameWidget *frame)
    : QWidget(frame), grid_(g), frame_(frame), vbar_(new GridScrollBar(Qt::Vertical, this)),
      hbar_(new GridScrollBar(Qt::Horizontal, this)), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("KorvaEdHwnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    // Neither the cells nor the bars take the focus, so a click on them leaves the keys with the
    // outer window.
    setFocusPolicy(Qt::NoFocus);
    vbar_->setFocusPolicy(Qt::NoFocus);
    hbar_->setFocusPolicy(Qt::NoFocus);
    dataed_mouse = dataed_mouse_state();
    // Qt sends this signal when sliderPosition holds the requested place but value does not yet.
    // The grid works out its own position from it, and dataed_scrollbars then sets the bar to
    // match.
    connect(vbar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const int32_t l = grid_->left_col;
        const int64_t t = grid_->top_row;
        dataed_scroll(grid_, true, action, vbar_->sliderPosition());
        dataed_after_move(grid_, l, t);
    });
    connect(hbar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const int32_t l = grid_->left_col;
        const int64_t t = grid_->top_row;
        dataed_scroll(grid_, false, action, hbar_->sliderPosition());
        dataed_after_move(grid_, l, t);
    });
    connect(timer_, &QTimer::timeout, this, [this] { autoscrollStep(); });
    dataed_show_value(g, dataed_edit_text(g, g->cur_col, g->cur_row), 0);
}

// The part left of and above the bars, not below 0 in either direction. The layout, the clamping
// of a drag and the size of the pictures all use this one size and must agree.
QSize GridCellsWidget::cellArea() const
{
    return QSize(std::max(width() - vbar_->sizeHint().width(), 0), std::max(height() - hbar_->sizeHint().height(), 0));
}

void GridCellsWidget::relayout()
{
    const QSize a = cellArea();
    vbar_->setGeometry(a.width(), 0, width() - a.width(), a.height());
    hbar_->setGeometry(0, a.height(), a.width(), height() - a.height());
    // The grid takes its new size before the bars and the editor are set, because both read the
    // result.
    dataed_resize(grid_, a.width(), a.height());
    dataed_scrollbars(grid_);
    dataed_place_editor(grid_);
    // The old pictures have the wrong size by now. They are dropped, and a new one is made only if
    // double buffering is on.
    backBuffer(!host_pref_double_buffer());
    update();
}

void GridCellsWidget::resizeEvent(QResizeEvent *) { relayout(); }

// Forgets both pictures and what was known of them. shown_ turns false because the screen can no
// longer be taken to match, so the next comparison counts each row as changed.
void GridCellsWidget::backBuffer(bool drop_only)
{
    back_ = QImage();
    spare_ = QImage();
    back_repeats_.clear();
    shown_ = false;
    if (drop_only) return;
    const QSize a = cellArea();
    if (a.isEmpty()) return;
    back_ = QImage(a, QImage::Format_RGB32);
}

namespace {

// The event that runs a queued paint ahead.
const QEvent::Type paint_ahead_event = static_cast<QEvent::Type>(QEvent::registerEventType());

// The painter draws into the window's backing store (not into an image
// grabbed from the widget, nor into another painter's device).
bool paints_backing_store(QPainter &p, QWidget *w)
{
    QBackingStore *store = w->backingStore();
    return store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice();
}

}  // namespace

// Returns the pixel rows of b that differ from the earlier picture, as full-width bands. b_repeats
// gets a 1 for each row equal to the one above it, which the next call takes as a_repeats to save
// comparisons. Without an earlier picture of the same size and format the whole of b counts as
// changed.
QRegion GridCellsWidget::changedRows(const QImage *earlier, const QImage &b, const std::vector<uint8_t> *a_repeats,
                                     std::vector<uint8_t> *b_repeats)
{
    const bool comparable =
        earlier && earlier->size() == b.size() && earlier->format() == b.format() && earlier->depth() == b.depth();
    const int h = b.height();
    const size_t bytes = (size_t)b.width() * (size_t)(b.depth() / 8);
    if (b_repeats) b_repeats->assign((size_t)std::max(h, 0), 0);
    if (!comparable) {
        if (b_repeats)
            for (int y = 1; y < h; ++y)
                (*b_repeats)[y] = std::memcmp(b.constScanLine(y), b.constScanLine(y - 1), bytes) == 0;
        return QRegion(b.rect());
    }
    const QImage &a = *earlier;
    // paintEvent empties the list when it paints into the picture directly; then each row is
    // compared with the older picture.
    const bool know_a = a_repeats && a_repeats->size() == (size_t)h;
    QRegion out;
    int first = -1;
    bool prev_same = false;   // row y - 1 is the same in both
    // The extra turn at y == h closes a band that reaches the last row. If rows 4 to 6 differ,
    // first is 4, and at row 7 a band of 3 rows starting at 4 is added.
    for (int y = 0; y <= h; ++y) {
        bool same = false;
        if (y < h) {
            // A row that repeats the one above in both pictures, above a row
            // that did not change, did not change either: the picture just
            // painted is compared with itself, the older one only where
            // that does not settle it.
            const bool b_repeat = y > 0 && std::memcmp(b.constScanLine(y), b.constScanLine(y - 1), bytes) == 0;
            if (b_repeats) (*b_repeats)[y] = b_repeat;
            if (b_repeat && prev_same && know_a && (*a_repeats)[y]) same = true;
            else same = std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) == 0;
        }
        if (!same && y < h && first < 0) first = y;
        if ((same || y == h) && first >= 0) {
            out += QRect(0, first, b.width(), y - first);
            first = -1;
        }
        prev_same = same;
    }
    return out;
}

void GridCellsWidget::repaintCells()
{
    const QRect area(QPoint(0, 0), cellArea());
    // Without double buffering, while hidden, or before a picture of the right size exists, an
    // ordinary update does the work.
    if (!host_pref_double_buffer() || !isVisible() || area.isEmpty() || back_.size() != area.size()) {
        update(area);
        return;
    }
    // One event is enough for any number of requests: the grid is read when the event runs, not
    // when it is posted.
    if (ahead_posted_) return;
    ahead_posted_ = true;
    // Low priority, as the repaint requests of the widgets: what the events
    // queued before it change is in the picture.
    QCoreApplication::postEvent(this, new QEvent(paint_ahead_event), Qt::LowEventPriority);
}

bool GridCellsWidget::event(QEvent *e)
{
    if (e->type() == paint_ahead_event) {
        // Cleared before the painting, so that a request made during it can post a new event.
        ahead_posted_ = false;
        paintAhead();
        return true;
    }
    return QWidget::event(e);
}

void GridCellsWidget::paintAhead()
{
    DataGrid *g = grid_;
    const QRect area(QPoint(0, 0), cellArea());
    // Tested again, since the size, the visibility or the preference may have changed while the
    // event waited.
    if (!host_pref_double_buffer() || !isVisible() || area.isEmpty() || back_.size() != area.size()) {
        update(area);
        return;
    }
    // The whole cell area into the spare picture, as a repaint of the area
    // would paint it.
    if (spare_.size() != area.size()) spare_ = QImage(area.size(), QImage::Format_RGB32);
    QPainter *old = g->hdc;
    {
        QPainter bp(&spare_);
        // The grid's paint functions draw into hdc, which is lent this painter and given back
        // before the painter is destroyed at the end of the block.
        g->hdc = &bp;
        dataed_paint_grid(g, area);
        g->hdc = old;
    }
    // Where the screen holds the previous picture, only the rows that
    // differ need repainting; otherwise all of them.
    std::vector<uint8_t> repeats;
    const QRegion changed = changedRows(shown_ ? &back_ : nullptr, spare_, &back_repeats_, &repeats);
    // back_ now holds the new picture, and the old one becomes the spare to paint over next time,
    // so no image is allocated for each repaint.
    back_.swap(spare_);
    back_repeats_.swap(repeats);
    if (changed.isEmpty()) return;
    // False until paintEvent confirms the copy. If that copy does not reach the window's backing
    // store, the next comparison treats all rows as changed.
    shown_ = false;
    // At once, so that nothing changes the grid between the picture and
    // its copy to the screen.
    ahead_ = true;
    // repaint calls paintEvent before it returns, and ahead_ tells it to copy the finished picture
    // instead of painting the grid again.
    repaint(changed);
    ahead_ = false;
}

// Works in one of three ways: it copies the picture painted ahead, paints the update rectangle
// into the picture and copies that, or paints straight to the widget when there is no picture. The
// last two go through dataed_paint_grid.
void GridCellsWidget::paintEvent(QPaintEvent *e)
{
    DataGrid *g = grid_;
    const QRect area(QPoint(0, 0), cellArea());
    // The corner between the two bars.
    const QRect corner(area.width(), area.height(), width() - area.width(), height() - area.height());
    if (e->rect().intersects(corner)) QPainter(this).fillRect(corner, palette().window());
    const QRect update = e->rect().intersected(area);
    if (update.isEmpty()) return;
    if (host_pref_double_buffer()) {
        if (back_.size() != area.size()) backBuffer(false);
    } else if (!back_.isNull()) {
        backBuffer(true);
    }
    QPainter *old = g->hdc;
    if (ahead_ && !back_.isNull()) {
        // The picture painted ahead is the grid as it is: copied band by
        // band, each a plain block copy.
        QPainter p(this);
        const bool to_store = paints_backing_store(p, this);
        for (const QRect &r : e->region() & QRegion(area)) {
            p.setClipRect(r);
            p.drawImage(r.topLeft(), back_, r);
        }
        shown_ = to_store;
    } else if (!back_.isNull()) {
        {
            QPainter bp(&back_);
            // dataed_paint_grid draws headers and lines over the full width and height, so the
            // clip keeps the rest of the picture as it was.
            if (update != area) bp.setClipRect(update);
            g->hdc = &bp;
            dataed_paint_grid(g, update);
            g->hdc = old;
        }
        // The picture changed without its rows being compared, so the list of repeated rows no
        // longer describes it.
        back_repeats_.clear();
        QPainter p(this);
        p.drawImage(update.topLeft(), back_, update);
        // The buffer changed over the whole update rectangle; the screen
        // took it where the event's region covers that rectangle.
        const bool whole = (e->region() & QRegion(area)) == QRegion(update);
        // A partial paint can only keep shown_ true, not make it true, because the rest of the
        // screen may still be old. A paint of the whole area can.
        shown_ = paints_backing_store(p, this) && whole && (shown_ || update == area);
    } else {
        QPainter p(this);
        if (update != area) p.setClipRect(update);
        g->hdc = &p;
        dataed_paint_grid(g, update);
        g->hdc = old;
    }
}

void GridCellsWidget::click(QMouseEvent *e, bool dbl)
{
    DataGrid *g = grid_;
    // Each left press starts a possible drag; the release ends it.
    dataed_mouse.drag = true;
    frame_->raise();
    frame_->setFocus();
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    const QPoint p = e->position().toPoint();
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool toggle = e->modifiers() & Qt::ControlModifier;
    const bool in_header = p.y() >= g->header_top && p.y() < g->header_top + g->row_pitch;
    const bool in_numbers = p.x() >= 0 && p.x() < g->rowhead_width;
    bool moved = true;
    const bool selected = dataed_click(g, p.x(), p.y(), extend, toggle, &moved);
    // The drag starts on the clicked cell, so a small movement inside that cell changes nothing.
    dataed_mouse.drag_col = g->anchor_col;
    dataed_mouse.drag_row = g->anchor_row;
    if (selected) {
        dataed_after_move(g, l, t);
        if (dbl) {
            if (in_header && !in_numbers) {
                int i = 0, j = 0;
                // The test point lies one pixel into the first data row, below the header, to find
                // out which column the header belongs to. With left_col 5, screen column 3 is
                // column 7.
                const bool hit = dataed_hit_test(g, p.x(), g->header_top + g->row_pitch + 1, &i, &j);
                const int64_t col = (int64_t)g->left_col + i - 1;
                if (hit && dataed_col_var(g, col) <= 0) {
                    // A double click on a header without a variable offers to create one; on a
                    // variable's header it shows the properties.
                    if (g->edit_mode) dataed_open_dialog("generate", "generate_dta", owner_window(g));
                    else dataed_refuse_change(g);
                } else if (hit && dataed_windows.show_properties) {
                    dataed_windows.show_properties(g);
                }
            } else if (!in_header && !in_numbers) {
                int i = 0, j = 0;
                if (!g->edit_mode) {
                    dataed_refuse_change(g);
                } else if (dataed_hit_test(g, p.x(), p.y(), &i, &j) &&
                           (int64_t)g->left_col + i - 1 == g->cur_col && g->top_row + j - 1 == g->cur_row) {
                    // Reached only if the cell under the pointer is the current cell, so editing
                    // does not open on a cell that the click left unselected.
                    start_editing(g, true);
                    dataed_windows_repaint(g);
                }
            }
        }
    }
    toolbar(g);
}

void GridCellsWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) click(e, false);
    else if (e->button() == Qt::RightButton) dataed_grid_menu(grid_, frame_, this, e->position().toPoint(), e->globalPosition().toPoint());
    e->accept();
}

void GridCellsWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) click(e, true);
    e->accept();
}

// The right press has already shown the menu, so the event is taken here and goes no further.
void GridCellsWidget::contextMenuEvent(QContextMenuEvent *e) { e->accept(); }

void GridCellsWidget::drag(const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    DataGrid *g = grid_;
    if (!dataed_mouse.drag || g->editing) return;
    // With Shift or Ctrl held the click extended or toggled the selection, and a movement must not
    // turn that into a drag.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    if (buttons & Qt::LeftButton) {
        // A pointer outside the cells counts as the nearest cell.
        const QSize a = cellArea();
        // The inner max keeps the upper bound from falling below the lower one when the window is
        // narrower than the number column, as std::clamp requires.
        const int x = std::clamp(pos.x(), g->rowhead_width, std::max(a.width() - 1, g->rowhead_width));
        const int y = std::clamp(pos.y(), g->header_top + g->row_pitch, std::max(a.height() - 1, g->header_top + g->row_pitch));
        int i = 0, j = 0;
        // No cell at that point, as beyond the last column: the last cell shown stands in, and the
        // clamps below keep it within the data.
        if (!dataed_hit_test(g, x, y, &i, &j)) {
            i = std::max(1, std::min(g->visible_cols, DATAED_VISIBLE_COLS_MAX));
            j = std::max(1, g->visible_rows);
        }
        int32_t col = std::clamp(g->left_col + i - 1, 1, last_col(g));
        int64_t row = std::clamp<int64_t>(g->top_row + j - 1, 1, last_row(g));
        const int32_t kind = g->sel->cb.kind(g->sel);
        // For whole columns the row is held still, and for whole rows the column, so that only
        // movement along the selection's own direction counts as a change.
        if (kind == GSEL_COLUMNS) row = g->sel->last_row;
        if (kind == GSEL_ROWS) col = (int32_t)g->sel->last_col;
        if (col != dataed_mouse.drag_col || row != dataed_mouse.drag_row) {
            dataed_drag_extend(g, col, row);
            dataed_mouse.drag_col = col;
            dataed_mouse.drag_row = row;
        }
        if (dataed_mouse.timer_running && !dataed_mouse.in_tick) {
            // Back inside: the timer stops; the check below starts it again
            // when the pointer is still outside.
            const bool inside = pos.x() >= g->rowhead_width && pos.x() < a.width() &&
                                pos.y() >= g->header_top + g->row_pitch && pos.y() < a.height();
            if (inside) {
                timer_->stop();
                dataed_mouse.timer_running = false;
            }
        }
    }
    // Called after the selection has followed the pointer; it does nothing unless the pointer is
    // outside in a direction that counts.
    autoscroll(pos.x(), pos.y());
    dataed_mouse.in_tick = false;
}

void GridCellsWidget::mouseMoveEvent(QMouseEvent *e)
{
    drag(e->position().toPoint(), e->buttons(), e->modifiers());
    e->accept();
}

void GridCellsWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // The end of a drag also stops the timer, or the grid would go on scrolling after the
        // button is up.
        dataed_mouse.drag = false;
        timer_->stop();
        dataed_mouse.timer_running = false;
        dataed_mouse.timer_period = 0;
    }
    e->accept();
}

// Starts the scroll timer when a drag leaves the cells, and sets its speed from how far outside
// the pointer is. Whole rows scroll only up and down, whole columns only sideways.
void GridCellsWidget::autoscroll(int x, int y)
{
    DataGrid *g = grid_;
    const QSize a = cellArea();
    const int32_t kind = g->sel->cb.kind(g->sel);
    const bool horizontal = kind != GSEL_ROWS, vertical = kind != GSEL_COLUMNS;
    const int top = g->header_top + g->row_pitch;
    int beyond = 0;   // pixels outside in a direction that counts
    if (horizontal) {
        if (x < g->rowhead_width) beyond = std::max(beyond, g->rowhead_width - x);
        // The first pixel outside counts as 1: with a width of 400, x = 400 gives 1 and x = 420
        // gives 21.
        if (x >= a.width()) beyond = std::max(beyond, x - a.width() + 1);
    }
    if (vertical) {
        if (y < top) beyond = std::max(beyond, top - y);
        if (y >= a.height()) beyond = std::max(beyond, y - a.height() + 1);
    }
    if (beyond == 0) return;
    if (!dataed_mouse.timer_running && !dataed_mouse.in_tick) {
        dataed_mouse.timer_running = true;
        dataed_mouse.timer_period = 100;
        timer_->start(100);
        // The first step is taken at once instead of after 100 ms. It calls drag and so comes back
        // here, but in_tick is then set, so the second call only sets the period and starts no
        // further step.
        autoscrollStep();
        return;
    }
    if (dataed_mouse.in_tick) {
        // More than 16 pixels outside scrolls every 10 ms, anything closer every 100 ms.
        const int period = beyond > 16 ? 10 : 100;
        dataed_mouse.timer_period = period;
        timer_->start(period);
    }
}

QPoint GridCellsWidget::pointer() const
{
    // The timer brings no mouse event, so the pointer's place is asked for anew at each step
    // unless a test has set one.
    return has_test_pointer_ ? test_pointer_ : mapFromGlobal(QCursor::pos());
}

// Scrolls one column, one row or both towards the pointer, within the data. The scroll is finished
// by dataed_after_move before drag runs, so drag finds the cell that is now at the edge and
// extends the selection to it.
void GridCellsWidget::autoscrollStep()
{
    DataGrid *g = grid_;
    const QPoint p = pointer();
    const QSize a = cellArea();
    const int32_t kind = g->sel->cb.kind(g->sel);
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    if (kind == GSEL_BLOCK || kind == GSEL_COLUMNS || kind == GSEL_CELL) {
        if (p.x() >= a.width()) g->left_col = std::min(g->left_col + 1, last_col(g));
        else if (p.x() < g->rowhead_width) g->left_col = std::max(g->left_col - 1, 1);
    }
    if (kind == GSEL_BLOCK || kind == GSEL_ROWS || kind == GSEL_CELL) {
        if (p.y() >= a.height()) g->top_row = std::min(g->top_row + 1, last_row(g));
        else if (p.y() < g->header_top + g->row_pitch) g->top_row = std::max<int64_t>(g->top_row - 1, 1);
    }
    dataed_after_move(g, l, t);
    dataed_mouse.in_tick = true;
    // The left button is passed as held because a timer step has no event to read it from; the
    // release handler stops the timer, so the steps end with the drag.
    drag(p, Qt::LeftButton, Qt::NoModifier);
}

void GridCellsWidget::wheel(int delta, bool horizontal)
{
    DataGrid *g = grid_;
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    // A notch is 120: it moves one column or three rows. Rounding up makes a small movement count,
    // so -40 moves one row and -130 moves four.
    const int n = horizontal ? (int)std::ceil(std::abs(delta) / 120.0) : (int)std::ceil(std::abs(3.0 * delta / 120.0));
    for (int k = 0; k < n; ++k) {
        if (horizontal) dataed_scroll(g, false, delta >= 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub, 0);
        else dataed_scroll(g, true, delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub, 0);
    }
    // Once for all the steps together, with the position from before the first of them.
    dataed_after_move(g, l, t);
}

void GridCellsWidget::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    if (d.x() != 0) wheel(d.x(), true);
    else wheel(d.y(), false);
    e->accept();
}

// ---- the in-cell editor ----

GridCellEdit::GridCellEdit(DataGrid *g, GridFrameWidget *frame, QWidget *parent)
    : QLineEdit(parent), grid_(g), frame_(frame)
{
    setObjectName(QStringLiteral("KorvaEdEdit"));
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setMaxLength(2500);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    hide();
}

void GridCellEdit::textToValueBox()
{
    const QByteArray t = text().toUtf8().left(DATAED_CELL_TEXT - 1);
    // Passed as a C string, which ends at the first NUL, so shown_nul is set afterwards from the
    // full text.
    dataed_show_value(grid_, t.constData(), 0);
    grid_->shown_nul = t.contains('\0') ? 1 : 0;
}

bool GridCellEdit::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // As in the outer window: taken before Qt moves the focus away.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void GridCellEdit::keyPressEvent(QKeyEvent *e)
{
    DataGrid *g = grid_;
    const int key = e->key();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Escape) {
        // The keys that finish editing first copy the text, because dataed_nav_key commits
        // shown_text and not the editor's own contents. For Escape, dataed_frame_char then
        // replaces the copy with the stored value.
        textToValueBox();
        if (key == Qt::Key_Escape) dataed_frame_char(g, QString(QChar(0x1B)), false);
        else dataed_frame_keydown(g, key == Qt::Key_Backtab ? Qt::Key_Tab : key, shift || key == Qt::Key_Backtab, ctrl);
        dataed_set_editing(g, 0);
        frame_->setFocus();
        dataed_windows_repaint(g);
        e->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(e);
        textToValueBox();
        return;
    }
    if (key == Qt::Key_F2) {
        // From now on Home, End and the arrows move within the text, as the test below no longer
        // hands them to the grid.
        g->edit_dirty = 1;
        QLineEdit::keyPressEvent(e);
        dataed_windows_repaint(g);
        return;
    }
    // Until the text is being edited in earnest, a key that types nothing belongs to the grid: an
    // arrow leaves the cell and enters what was typed. If dataed_nav_key does not take the key,
    // the editor gets it.
    if (!g->edit_dirty && e->text().isEmpty()) {
        const int32_t l = g->left_col;
        const int64_t t = g->top_row;
        textToValueBox();
        if (dataed_nav_key(g, key, shift, ctrl)) {
            dataed_after_move(g, l, t);
            frame_->setFocus();
            e->accept();
            return;
        }
    }
    // A character: editing on, then the editor's own handling.
    if (!e->text().isEmpty() && !ctrl) dataed_set_editing(g, 1);
    QLineEdit::keyPressEvent(e);
    // Copied after the editor has handled the key, so the value box and shown_text include the new
    // character.
    textToValueBox();
}

void GridCellEdit::keyReleaseEvent(QKeyEvent *e)
{
    // A hidden editor still holds the text of the cell it was last shown on, which must not
    // overwrite the value box.
    if (isVisible()) textToValueBox();
    QLineEdit::keyReleaseEvent(e);
}

void GridCellEdit::focusInEvent(QFocusEvent *e)
{
    // In browse mode the editor refuses the focus and gives it back to the outer window, so no
    // typing can reach it.
    if (!grid_->edit_mode) {
        dataed_refuse_change(grid_);
        frame_->setFocus();
        return;
    }
    QLineEdit::focusInEvent(e);
}

void GridCellEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    setFocus();
    // A double click means work inside the text, so the arrow keys stay in the editor just as
    // after F2.
    grid_->edit_dirty = 1;
    dataed_windows_repaint(grid_);
    e->accept();
}

void GridCellEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // With the focus the editor offers its own text menu. Without it the click counts as one on
    // the grid, and the outer window gets the focus afterwards.
    if (hasFocus()) {
        dataed_edit_menu(grid_, this, e->globalPos());
    } else {
        dataed_grid_menu(grid_, frame_, this, e->pos(), e->globalPos());
        frame_->setFocus();
    }
    e->accept();
}
