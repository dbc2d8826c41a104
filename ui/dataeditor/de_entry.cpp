// The Data Editor's entry points for the kernel and the grid.
#include "ui/dataeditor/de_entry.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <cstring>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/dlg_host.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_actions.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_print.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/filter_dialog.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/snapshot_pane.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/var_pane_model.h"
#include "ui/notes/var_note_dlg.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"

namespace {

// Opens, raises and refreshes the Data Editor window for the kernel, the menus and the grid. The
// window is held in one guarded pointer, and the free functions reach it through a lookup that
// treats a closing window as absent. After a command, the refresh call leads to RefreshFromKernel,
// which reports a failed command, updates the grid and then brings the panes and status into line
// with it. Installing wires these functions into the hook tables through which the host, the grid
// and the frame call them.
QPointer<CDataEditor> the_frame;
std::string mask_text;

// The QPointer turns null by itself when the window is deleted. The de_closing property covers the
// time before that, when the object still exists but must no longer be used or brought forward.
CDataEditor *frame_alive()
{
    CDataEditor *f = the_frame.data();
    return f && !f->property("de_closing").toBool() ? f : nullptr;
}

}  // namespace

CDataEditor *de_find_frame() { return frame_alive(); }

DataDocument *gui_data_editor_active_document(CDataEditor *frame) { return frame ? frame->ActiveDocument() : nullptr; }

// Accepts a null frame, which callers rely on. A grid that is still being created counts as no
// grid, so nobody works on one that is half built.
DataGrid *gui_data_editor_grid(CDataEditor *frame)
{
    DataDocument *d = gui_data_editor_active_document(frame);
    if (!d || !d->grid || d->grid->creating) return nullptr;
    return d->grid;
}

// ---- opening ----

int cmd_browse_edit(int mode, int opened_by_command)
{
    host_data_replaced_take();
    if (CDataEditor *f = frame_alive()) {
        f->ChangeMode(mode);
        int rc = 0;
        DataGrid *g = gui_data_editor_grid(f);
        // The command is parsed before the title, columns and rows are refreshed, so that the
        // refresh shows its result. A nonzero result is returned at the end, but the window is
        // still brought forward.
        if (g) rc = dataed_parse_command(g);
        if (DataDocument *doc = gui_data_editor_active_document(f); doc && doc->grid && !doc->grid->creating) {
            DataGrid *dg = doc->grid;
            dataed_doc_update_title(doc);
            gcm_refresh(dg->colmap);
            // Derived from the column map that was just refreshed: 4 columns shown of 10 variables
            // sets the flag, 10 of 10 clears it.
            dg->vars_filtered = gcm_count(dg->colmap) != dataed_var_total();
            dg->ep.refresh(dg, 15, nullptr, 1);
            f->UpdateTitle();
        }
        // The filter dialog may be open at this time, so it is given the texts now in the grid.
        if (g && f->FilterDialog())
            f->FilterDialog()->SetFilter(QString::fromUtf8(g->if_text), QString::fromUtf8(g->in_text));
        if (f->Variables()) f->Variables()->Rebuild();
        // The command changes no data, so no refresh follows it: the
        // Properties pane follows the columns it now shows here.
        f->RefreshProperties();
        if (f->isMinimized()) f->showNormal();
        else f->show();
        f->raise();
        f->activateWindow();
        return rc;
    }
    // Without a QApplication no widget can be created, so this comes before the window is built.
    if (!qApp) return 111;
    auto *f = new CDataEditor(mode, opened_by_command);
    // Set before Create, so that calls arriving through the hooks while the window is being built
    // already find it.
    the_frame = f;
    // Cleared first, so that a code left by an earlier attempt is not returned for this one. On
    // failure it is read before the frame is deleted.
    de_grid_creation_rc = 0;
    if (!f->Create()) {
        const int rc = de_grid_creation_rc;
        the_frame = nullptr;
        delete f;
        return rc;
    }
    CDePrefManager &pm = CDePrefManager::Instance();
    gui_placement dflt;
    pm.SetDefaults(&dflt);
    pm.LoadPlacement(CDePrefManager::PLACEMENT, dflt, &pm.placement);
    // A copy, so that fitting the window to the monitor in use does not alter the placement held
    // by the preference manager.
    gui_placement p = pm.placement;
    gui_fit_placement_to_monitor(&p);
    gui_placement_apply(f, p);
    f->show();
    f->raise();
    f->activateWindow();
    return 0;
}

void gui_data_editor_raise()
{
    CDataEditor *f = frame_alive();
    if (!f) {
        // With no window to raise, one is opened in mode 1, marked as not opened by a command.
        cmd_browse_edit(1, 0);
        return;
    }
    if (f->isMinimized()) f->showNormal();
    else f->show();
    f->activateWindow();
    f->raise();
}

int gui_is_data_editor(QWidget *w) { return w && qobject_cast<CDataEditor *>(w) ? 1 : 0; }

void gui_data_editor_change_mode(int mode)
{
    if (CDataEditor *f = frame_alive()) f->ChangeMode(mode);
}

void gui_data_editor_set_busy(int busy)
{
    if (CDataEditor *f = frame_alive()) f->SetBusy(busy);
}

void gui_data_editor_mark_pending()
{
    // Tests the document's grid directly, so the mark is set even while the grid is being created.
    // It tells the next RefreshFromKernel that a failed command was this window's own.
    if (DataDocument *d = gui_data_editor_active_document(frame_alive()); d && d->grid) d->grid->cmd_pending = 1;
}

// ---- the refresh after a command ----

void gui_data_editor_refresh(bool structure_changed, bool values_changed)
{
    if (CDataEditor *f = frame_alive()) f->RefreshFromKernel(structure_changed, values_changed);
}

void CDataEditor::RefreshFromKernel(bool structure_changed, bool values_changed)
{
    // The message box below runs an event loop in which this window can be closed and deleted. The
    // guard is checked before any member is touched again.
    QPointer<CDataEditor> self(this);
    DataDocument *doc = ActiveDocument();
    // 2. A failed command of this window's own is reported once, over this
    // window.
    if (host_session_last_rc() != 0 && doc && doc->grid && doc->grid->cmd_pending) {
        const QByteArray t1 = gui_text_ui_ex("DATA_EDITOR_MSGBOX_ERROR_PROCESS_COMMAND_1").toUtf8();
        const QByteArray t2 = gui_text_ui_ex("DATA_EDITOR_MSGBOX_ERROR_PROCESS_COMMAND_2").toUtf8();
        // Cleared before the box: the box's own event loop may run another
        // refresh, which must not report the same failure again.
        doc->grid->cmd_pending = 0;
        gui_msgbox(GUI_MB_ERROR, this, t1.constData(), t2.constData(), nullptr);
        // The document is fetched again as well, since the one held before the box may have gone
        // while it was open.
        if (!self || !(doc = ActiveDocument())) return;
        if (DataGrid *g = doc->grid) {
            dataed_doc_update_title(doc);
            if (host_data_counter_varnames() != 0) gcm_refresh(g->colmap);
            g->ep.refresh(g, 5, nullptr, 0);
        }
    }
    // 3.
    if (!doc || !doc->grid || doc->grid->creating) return;
    DataGrid *g = doc->grid;
    // 4.
    g->cmd_pending = 0;
    if (host_data_replaced_take()) {
        // 5. A new dataset: every filter off, the cursor home.
        g->vars_filtered = 0;
        g->obs_filtered = 0;
        g->filter_text[0] = g->if_text[0] = g->in_text[0] = '\0';
        // With no filter, the grid has one row for each observation the host shows.
        g->n_rows = (int64_t)host_data_shown_nobs();
        g->cur_row = 1;
        g->cur_col = 1;
        g->top_row = 1;
        g->left_col = 1;
        g->sel->cb.set_cell(g->sel, 1, 1);
        // Every variable of the new dataset in its own order: the order a
        // browse or edit command or the user gave the old one goes.
        if (VarPaneModel *p = g->colmap->pane) p->cb.clear_rows(p);
        // The column map is filled again before the grid is refreshed, because the grid finds its
        // variables through it.
        gcm_show_all(g->colmap);
        g->ep.refresh(g, 15, nullptr, 1);
        dataed_doc_update_title(doc);
        UpdateTitle();
        RebuildVariablesPane();
        // Taken from the grid whatever the pane showed before, since a selection in the Variables
        // pane belonged to the old dataset.
        PropertiesFromGrid();
        if (filter_dlg_) filter_dlg_->SetFilter(QString(), QString());
    } else {
        // 6. The Variables pane's rows are written anew: its highlight
        // stays on the variables chosen.
        auto refresh = [&] {
            dataed_doc_refresh_after_command(doc, values_changed ? 1 : 0, structure_changed ? 1 : 0);
            RefreshVariablesPane();
        };
        // The work is passed as a callback so that the pane can note its selection before the rows
        // are rewritten and restore it after. Without a pane the same work runs directly.
        if (vars_) vars_->KeepSelectionAcross(refresh);
        else refresh();
        UpdateTitle();
        // Unlike the branch for a new dataset, this keeps the pane on the source it last followed,
        // grid or Variables pane.
        RefreshProperties();
    }
    // 7.
    if (value_label_manager) gui_vlabel_manager_refresh(this);
    // 8.
    if (snapshots_) snapshots_->RefreshFromKernel();
    UpdateStatusPanes();
}

// ---- the Data toolbar ----

void gui_data_editor_set_location(const char *text)
{
    // A null text clears the field.
    if (CDataEditor *f = frame_alive()) f->SetLocation(QString::fromUtf8(text ? text : ""));
}

void CDataEditor::SetLocation(const QString &text)
{
    if (location_) location_->setText(text);
}

void gui_data_editor_set_cell(const char *text, int kind)
{
    CDataEditor *f = frame_alive();
    // The lookup tolerates a null frame, so it can stand before the test of f. Without a ready
    // grid the cell counts as neither locked nor binary.
    DataGrid *g = gui_data_editor_grid(f);
    if (!f) return;
    f->SetCell(QString::fromUtf8(text ? text : ""), kind, g ? g->cur_locked : 0, g ? g->cur_binary : 0);
}

void CDataEditor::SetCell(const QString &text, int kind, int locked, int binary)
{
    // Without a ready grid the value field and its flags keep their state, but the mask boxes
    // still follow the kind.
    if (gui_data_editor_grid(this)) {
        value_noedit_ = locked ? 1 : 0;
        value_binary_ = binary ? 1 : 0;
        if (value_) {
            value_->setText(text);
            // Typing is possible only when the cell is not locked and the window is in a nonzero
            // mode.
            value_->setReadOnly(value_noedit_ || !mode_);
        }
    }
    ShowDateMaskCombo(kind);
}

void CDataEditor::ShowDateMaskCombo(int kind)
{
    // No box has index -1, so a kind that is not listed below hides them all. Otherwise one box is
    // shown: DATAED_FMT_TD and DATAED_FMT_TB, for example, share the daily one.
    int box = -1;
    switch (kind) {
    case DATAED_FMT_TC_LEAP:
    case DATAED_FMT_TC: box = DE_MASK_DATETIME; break;
    case DATAED_FMT_TD:
    case DATAED_FMT_TB: box = DE_MASK_DAILY; break;
    case DATAED_FMT_TW: box = DE_MASK_WEEKLY; break;
    case DATAED_FMT_TM: box = DE_MASK_MONTHLY; break;
    case DATAED_FMT_TQ: box = DE_MASK_QUARTERLY; break;
    case DATAED_FMT_TH: box = DE_MASK_HALFYEARLY; break;
    case DATAED_FMT_TY: box = DE_MASK_YEARLY; break;
    default: break;
    }
    for (int i = 0; i < DE_MASK_COUNT; ++i)
        if (mask_items_[i]) mask_items_[i]->setVisible(i == box);
}

bool CDataEditor::MaskShown(int i) const { return i >= 0 && i < DE_MASK_COUNT && mask_items_[i] && mask_items_[i]->isVisible(); }

QString CDataEditor::GetDateMask() const
{
    // ShowDateMaskCombo leaves at most one box visible, so the first match is the one that
    // applies. With none visible the mask is empty.
    for (int i = 0; i < DE_MASK_COUNT; ++i)
        if (MaskShown(i) && masks_[i]) return masks_[i]->currentText();
    return QString();
}

// ---- the Properties and Variables panes ----

void gui_data_editor_selection_changed()
{
    if (CDataEditor *f = frame_alive()) f->PropertiesFromGrid();
}

void CDataEditor::PropertiesFromGrid()
{
    DataGrid *g = gui_data_editor_grid(this);
    if (!g) return;
    if (props_) {
        std::vector<int32_t> vars;
        const int32_t cols = gcm_count(g->colmap);
        // Columns outside the map, such as the empty one after the last variable, are skipped, and
        // the list never grows past DATAED_VAR_LIMIT.
        auto take = [&](int64_t c) {
            if (c < 1 || c > cols || (int)vars.size() >= DATAED_VAR_LIMIT) return;
            const int32_t v = dataed_col_var(g, c);
            if (v >= 1) vars.push_back(v);
        };
        const int32_t k = g->sel->cb.kind(g->sel);
        // A selection of more than one cell is walked column by column through the cursor; a
        // single cell contributes the variable under the grid's cursor.
        if (k != GSEL_CELL) {
            void *cur = g->sel->cb.first_col(g->sel);
            while (cur) take(g->sel->cb.next_col(g->sel, &cur));
        } else {
            take(g->cur_col);
        }
        // Outside edit mode the pane is loaded as read-only.
        props_->Reload(!g->edit_mode);
        props_->FillVariables(nullptr, vars.data(), (int)vars.size());
        props_->Refresh();
        if (value_label_manager) gui_vlabel_manager_refresh(this);
        gui_notes_refresh_all();
    }
    // Recorded even without a Properties pane. RefreshProperties goes by this value: 1 means the
    // grid, 2 the Variables pane, and any other value leaves the pane alone.
    props_source_ = 1;
}

void CDataEditor::RefreshProperties()
{
    if (props_source_ == 1) PropertiesFromGrid();
    else if (props_source_ == 2) PropertiesFromVariablesPane();
}

void CDataEditor::PropertiesFromVariablesPane()
{
    if (vars_) vars_->ShowSelectionInProperties(props_);
    if (props_) {
        props_->Refresh();
        if (value_label_manager) gui_vlabel_manager_refresh(this);
        gui_notes_refresh_all();
    }
    // From now on a refresh after a command follows the Variables pane, until a selection in the
    // grid sets the source back to 1.
    props_source_ = 2;
}

void CDataEditor::RefreshVariablesPane()
{
    if (gui_data_editor_grid(this) && vars_) vars_->RefreshKeepSelection();
}

void CDataEditor::RebuildVariablesPane()
{
    if (gui_data_editor_grid(this) && vars_) vars_->Rebuild();
}

void gui_data_editor_redraw_variables()
{
    CDataEditor *f = frame_alive();
    // A null frame has no grid, so the first test also protects the use of f in the second.
    if (gui_data_editor_grid(f) && f->Variables()) f->Variables()->update();
}

// ---- the hooks ----

namespace {

int data_editor_hook(int mode, int has_args)
{
    (void)has_args;
    return cmd_browse_edit(mode, 1);
}

int menu_hook(int mode)
{
    // A negative mode means just bring the window up, opening it if needed. Any other mode applies
    // only to a window that is already there, and 0 tells the caller that nothing was done.
    if (mode < 0) {
        gui_data_editor_raise();
        return 1;
    }
    if (!frame_alive()) return 0;
    gui_data_editor_raise();
    gui_data_editor_change_mode(mode);
    return 1;
}

QMainWindow *link_frame() { return frame_alive(); }
DataGrid *link_grid()
{
    // Unlike gui_data_editor_grid, this also hands out a grid that is still being created, so
    // users of the link must check for that themselves.
    DataDocument *d = gui_data_editor_active_document(frame_alive());
    return d ? d->grid : nullptr;
}
CDataVarViewPane *link_vars() { return frame_alive() ? frame_alive()->Variables() : nullptr; }
CDePropertyPane *link_props() { return frame_alive() ? frame_alive()->Properties() : nullptr; }
CSnapshotPane *link_snaps() { return frame_alive() ? frame_alive()->Snapshots() : nullptr; }

void apply_prefs(CDePrefManager *)
{
    if (CDataEditor *f = frame_alive()) f->ReloadLayout();
}

void save_bars(CDePrefManager *pm)
{
    if (CDataEditor *f = frame_alive()) pm->WriteBinary("CommandBars", f->saveState());
}

}  // namespace

void data_editor_install()
{
    app_link_state &link = host_app_link();
    link.data_editor = data_editor_hook;
    link.data_editor_menu = menu_hook;
    host_session_busy_subscribe(gui_data_editor_set_busy);
    gui_refresh_views.data_editor = gui_data_editor_refresh;
    dlg_host_hooks &dialogs = host_dlg_hooks();
    dialogs.is_data_editor = [](dlg_window w) { return gui_is_data_editor(static_cast<QWidget *>(w)) != 0; };
    // A dialog does not refresh the editor at this point; it only marks the command as pending,
    // and the refresh after the command does the work.
    dialogs.data_editor_refresh = gui_data_editor_mark_pending;
    de_frame_link.frame = link_frame;
    de_frame_link.grid = link_grid;
    de_frame_link.vars = link_vars;
    de_frame_link.properties = link_props;
    de_frame_link.snapshots = link_snaps;
    de_frame_link.apply_prefs = apply_prefs;
    de_frame_link.save_command_bars = save_bars;
    de_frame_link.side_pane_refresh = [] {
        if (CDataEditor *f = frame_alive()) f->PropertiesFromVariablesPane();
    };
    dataed_frame.show_value = [](DataGrid *g, const char *text, int locked, int binary, int kind, int) {
        CDataEditor *f = frame_alive();
        // The hooks are called with the grid they concern. One that is not the ready grid of the
        // open editor must not overwrite the toolbar, and the hooks below that compare grids do so
        // for the same reason.
        if (!f || gui_data_editor_grid(f) != g) return;
        f->SetCell(QString::fromUtf8(text), kind, locked, binary);
    };
    // The question before a typed change is applied or dropped, owned by
    // the Data Editor; "do not ask again" answers Yes.
    dataed_frame.ask_cell_change = [](DataGrid *g) {
        CDataEditor *f = frame_alive();
        // Without a matching window there is nothing to own the question, so a fixed answer is
        // returned and no box is shown.
        if (!f || gui_data_editor_grid(f) != g) return 6;
        return gui_data_editor_confirm_mouse_navigation(CDePrefManager::Instance(), f);
    };
    dataed_frame.read_only_notice = [](DataGrid *g) {
        CDataEditor *f = frame_alive();
        if (f && gui_data_editor_grid(f) == g) f->ReadOnlyNotice();
    };
    dataed_frame.set_status = [](DataGrid *g, const char *text) {
        CDataEditor *f = frame_alive();
        if (f && gui_data_editor_grid(f) == g) f->SetLocation(QString::fromUtf8(text));
    };
    dataed_frame.date_mask = [](DataGrid *g) -> const char * {
        CDataEditor *f = frame_alive();
        if (!f || gui_data_editor_grid(f) != g) return "";
        // Kept in a variable that outlives the call because the hook returns a plain pointer. The
        // pointer holds good only until the next call assigns the text again.
        mask_text = f->GetDateMask().toStdString();
        return mask_text.c_str();
    };
    // The grid asks for a toolbar update when its selection changes, and this is what makes the
    // Properties pane follow the grid.
    dataed_windows.toolbar_update = [](DataGrid *) { gui_data_editor_selection_changed(); };
    dataed_windows.show_properties = [](DataGrid *) {
        if (CDataEditor *f = frame_alive()) f->ShowPropertiesPane();
    };
    dataed_windows.frame_window = []() -> QWidget * { return frame_alive(); };
    dataed_view_print = [](CDataView *v, bool preview) {
        // The footer names the document (the dataset's file, or
        // "Untitled"), not the frame's caption with its mode.
        const DataDocument *doc = gui_data_editor_active_document(frame_alive());
        const QString title = doc ? QString::fromStdString(doc->title) : QString();
        if (preview) gui_data_editor_print_preview(v, title);
        else gui_data_editor_print(v, title);
    };
    // Fills the action table except for refresh_varlist, which is added below because it needs the
    // frame lookup.
    de_actions_install();
    // The grid's Hide Selected, Show Only Selected and Unfilter changed the
    // ticks (and the rows) of the Variables pane's model: the pane shows
    // them.
    dataed_actions.refresh_varlist = [](DataGrid *g) {
        CDataEditor *f = frame_alive();
        if (f && gui_data_editor_grid(f) == g) f->RefreshVariablesPane();
    };
}

void data_editor_remove()
{
    app_link_state &link = host_app_link();
    // The link is cleared only while it still points here, so that a handler put in its place
    // since then is kept.
    if (link.data_editor == data_editor_hook) link.data_editor = nullptr;
    if (link.data_editor_menu == menu_hook) link.data_editor_menu = nullptr;
    host_session_busy_unsubscribe(gui_data_editor_set_busy);
    gui_refresh_views.data_editor = nullptr;
    de_frame_link = de_frame_link_t{};
    dataed_frame = dataed_frame_hooks{};
    dataed_windows = dataed_window_hooks{};
    dataed_view_print = nullptr;
    // This resets the whole action table, so the refresh_varlist hook set by data_editor_install
    // goes with it.
    de_actions_remove();
}
