// The Variables Manager window.
#include "ui/notes/var_note_dlg.h"
#include "ui/varmanage/var_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QVBoxLayout>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "include/korva/host/app_link.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/property_pane.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/services/lock_keys.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_list_group.h"
#include "ui/varmanage/var_print.h"
#include "ui/varmanage/var_prop_dlg.h"
#include "ui/varmanage/ve_prefs.h"

// Builds and runs the Variables Manager window, in which a filter box narrows a variable list and
// a docked panel edits the selected variables. Typing in the filter starts a timer, whose end
// hands the text to the list view; the view's model in turn supplies the count in the status bar.
// gui_varmgr_open() reuses an open window or makes one, and finds it by its "varmgr_open"
// property, which is set after construction and cleared on closing. Busy notices and refreshes
// from the host look the window up the same way. The host reaches all this only after
// varmgr_install() has set the hooks.
CVariableEditor::CVariableEditor(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("VariableManager"));
    // An accepted close deletes the window, so the next opening builds a new one from the saved
    // preferences.
    setAttribute(Qt::WA_DeleteOnClose);

    // Status bar: the state text, stretching, the variable count, then the
    // CAP and NUM indicators, greyed while their lock is off.
    state_ = new QLabel(QString(), this);
    state_->setObjectName(QStringLiteral("pane32779"));
    count_ = new QLabel(QString(), this);
    count_->setObjectName(QStringLiteral("pane33184"));
    count_->setContentsMargins(10, 0, 10, 0);
    statusBar()->addWidget(state_, 1);
    statusBar()->addPermanentWidget(count_);
    for (const char *ind : {"CAP", "NUM"}) {
        auto *l = new QLabel(QString::fromLatin1(ind), statusBar());
        l->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(ind)));
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
        gui_lock_indicator(l, ind[0] == 'C' ? GUI_LOCK_CAPS : GUI_LOCK_NUM, GUI_LOCK_GREYED);
    }

    // The tool bar with the filter box.
    filter_bar_ = addToolBar(QStringLiteral("Filter"));
    filter_bar_->setObjectName(QStringLiteral("Filter"));
    filter_ = new QLineEdit(filter_bar_);
    filter_->setObjectName(QStringLiteral("filter32219"));
    filter_->setFixedWidth(ve_scale_x(180));
    filter_->setPlaceholderText(gui_text_ui_core("LBL_VARIABLES_FILTER_VARIABLES"));
    filter_->setClearButtonEnabled(true);
    filter_bar_->addWidget(filter_);
    timer_ = new QTimer(this);
    // Single shot, and each change of the text restarts it, so a burst of typing ends in one
    // filter run.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CVariableEditor::ApplyFilter);
    connect(filter_, &QLineEdit::textChanged, this, &CVariableEditor::OnFilterChanged);

    // The properties pane docked on the right, the panel inside it.
    pane_ = new QDockWidget(this);
    pane_->setObjectName(QStringLiteral("pane%1").arg(VM_PANE_PROPERTIES));
    panel_ = new CVarPropDlg(pane_);
    pane_->setWidget(panel_);
    // Equal minimum and maximum fix the pane's width.
    pane_->setMinimumWidth(ve_scale_x(255));
    pane_->setMaximumWidth(ve_scale_x(255));
    pane_->setMinimumHeight(120);
    addDockWidget(Qt::RightDockWidgetArea, pane_);
    SetPropertiesPaneCaption();

    // The list.
    // The list under its group-by box.
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new CVariableEditorView(body);
    column->addWidget(view_->GroupByBox());
    column->addWidget(view_, 1);
    setCentralWidget(body);
    // The view and the panel are joined once both exist; the fill then sets the panel to the
    // view's present selection.
    view_->SetPanel(panel_);
    panel_->FillFromSelection(view_);

    // The layout as built is the default copy; the saved one replaces it.
    CVePrefManager &pm = CVePrefManager::Instance();
    // Both calls need the tool bar, pane and list in place, and must keep this order: loading
    // first would record the user's layout as the default.
    pm.SaveDefaultLayout(this);
    pm.LoadLayout(this);

    const QString title = gui_text_ui_core("LBL_WINDOW_VARIABLE_MANAGER");
    setWindowTitle(title);
    state_->setText(gui_text_ui_core("STATUS_READY"));
    UpdateCount();
}

CVariableEditor::~CVariableEditor() = default;

void CVariableEditor::SetPropertiesPaneCaption()
{
    pane_->setWindowTitle(gui_text_ui_core("LBL_WINDOW_VARIABLE_PROPERTIES"));
}

void CVariableEditor::ShowPropertiesPane()
{
    pane_->show();
    pane_->raise();
}

void CVariableEditor::SetBusy(bool busy)
{
    // Set before the rest, because UpdateCount() returns at once while busy_ is true. The count
    // therefore keeps its last figure during a command and is brought up to date when the command
    // ends.
    busy_ = busy;
    state_->setText(gui_text_ui_core(busy ? "VARMANAGE_STATUS_BUSY_BROWSE" : "STATUS_READY"));
    panel_->SetEnabled(!busy);
    if (!busy)
        UpdateCount();
}

void CVariableEditor::UpdateCount()
{
    if (busy_)
        return;
    count_->setText(gui_format_ui_core("STATUS_VARS_FMT", "%d", view_->Model()->Listed()));
    count_->setEnabled(true);
}

void CVariableEditor::OnFilterChanged()
{
    // The delay in milliseconds grows with the list: 50 listed variables give 0, 5000 give 50.
    // Starting a running timer restarts it.
    timer_->start(view_->Model()->Listed() / 100);
}

void CVariableEditor::ApplyFilter()
{
    timer_->stop();
    const QString text = filter_->text();
    // A text typed and taken back before the timer ends leaves the filter as it was, so the list
    // is not rebuilt.
    if (text == last_filter_)
        return;
    last_filter_ = text;
    view_->SetFilter(text);
}

void CVariableEditor::Refresh()
{
    // The view goes first, as the count is read from its model.
    view_->Refresh();
    UpdateCount();
}

void CVariableEditor::OpenNotesDialog(const std::string &name)
{
    // While a command runs, the busy box is shown and the notes dialog does not open.
    if (host_session_busy()) {
        host_dialog_busy_box(this);
        return;
    }
    // An empty name opens the notes of "_dta".
    gui_open_notes_dialog(this, name.empty() ? "_dta" : name, 0);
}

void CVariableEditor::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog is made, so that it opens with the page setup in force.
    varmgr_page_setup_apply(&printer);
    QPrintDialog dlg(&printer, this);
    gui_print_dialog_guard(&dlg);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
    // A single selected row does not count as a choice of rows; the selection is preset only from
    // two rows up.
    if (view_->SelectedRows().size() > 1)
        dlg.setPrintRange(QAbstractPrintDialog::Selection);
    // Read once, so that the call before the dialog and the one after it are either both made or
    // both left out.
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(this, 1, 1);
    const int rc = dlg.exec();
    if (bracket)
        gui_modal_windows(this, 0, 1);
    // The range is read back from the printer, as the user may have changed the preset one in the
    // dialog.
    if (rc == QDialog::Accepted)
        varmgr_print(&printer, view_, printer.printRange() == QPrinter::Selection);
}

void CVariableEditor::PrintPreview()
{
    // The same pages as a print, on the default printer's paper; the rows
    // are the selected ones when more than one is selected, as the print
    // dialog would preselect.
    QPrinter printer(QPrinter::HighResolution);
    varmgr_page_setup_apply(&printer);
    const bool selection = view_->SelectedRows().size() > 1;
    if (selection)
        printer.setPrintRange(QPrinter::Selection);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("varmanage_preview"));
    gui_print_dialog_guard(&dlg);
    // The preview can ask for its pages again and again while it is open; the captured flag gives
    // each run the same choice of rows.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this, selection](QPrinter *p) {
        varmgr_print(p, view_, selection);
    });
    const bool bracket = gui_main_frame() != nullptr;
    if (bracket)
        gui_modal_windows(this, 1, 1);
    dlg.exec();
    if (bracket)
        gui_modal_windows(this, 0, 1);
}

void CVariableEditor::closeEvent(QCloseEvent *e)
{
    if (panel_->IsChanged()) {
        const int answer = gui_msgbox(GUI_MB_WARNING, this,
                                      gui_text_ui_ex("VARMANAGER_MSGBOX_ONE_OR_MORE_VARS_MODIFIED").toUtf8().constData(),
                                      gui_text_ui_ex("VARMANAGER_MSGBOX_CONFIRM_APPLY_CHANGES").toUtf8().constData(),
                                      gui_text_ui_ex("BTN_APPLY").toUtf8().constData(),
                                      gui_text_ui_ex("BTN_DONT_APPLY").toUtf8().constData(),
                                      gui_text_ui_ex("BTN_CANCEL").toUtf8().constData(), nullptr);
        // The answers follow the order of the buttons: 0 applies, 1 closes without applying, and
        // anything else keeps the window open. A failed Apply() also keeps it open, so the edits
        // are not lost.
        if ((answer == 0 && !panel_->Apply()) || (answer != 0 && answer != 1)) {
            e->ignore();
            return;
        }
    }
    // Reached only when the close is certain, so a cancelled close saves nothing.
    CVePrefManager::Instance().Save();
    // The deletion comes after this event, so the mark is cleared here to keep gui_find_varmgr()
    // from returning a window that is closing.
    setProperty("varmgr_open", false);
    e->accept();
}

// --- entry points ---

CVariableEditor *gui_find_varmgr()
{
    // The search goes over the live top-level windows, so no stored pointer can outlast the
    // window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<CVariableEditor *>(w); v && v->property("varmgr_open").toBool())
            return v;
    return nullptr;
}

int gui_varmgr_open()
{
    // Without an application object no window can be made: 111 is returned, and 0 on every other
    // path.
    if (!qApp)
        return 111;
    CVariableEditor *w = gui_find_varmgr();
    if (!w) {
        CVePrefManager &pm = CVePrefManager::Instance();
        gui_placement dflt;
        pm.SetDefaults(&dflt);
        pm.LoadPlacement(CVePrefManager::PLACEMENT, dflt, &pm.placement);
        w = new CVariableEditor;
        // Marked before it is shown, so that later calls find this window and do not make a second
        // one.
        w->setProperty("varmgr_open", true);
        // The fitting works on a copy, so pm.placement keeps its values when the window has to be
        // moved to suit the present monitor.
        gui_placement p = pm.placement;
        gui_fit_placement_to_monitor(&p);
        gui_placement_apply(w, p);
    }
    // show() alone would leave a minimized window minimized.
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return 0;
}

void gui_varmgr_set_busy(int busy)
{
    // With no window open the notice is dropped.
    if (CVariableEditor *w = gui_find_varmgr())
        w->SetBusy(busy != 0);
}

namespace {

void refresh_varmgr()
{
    if (CVariableEditor *w = gui_find_varmgr()) {
        w->Refresh();
        // The value label manager is refreshed from here, so only while the Variables Manager is
        // open.
        gui_vlabel_manager_refresh(w);
    }
}

}  // namespace

// Ties the window to the host: the opening call, the busy notices, the refresh of the views and
// the saving of preferences. The hooks look for the window each time they run, so they can be
// installed before one exists.
void varmgr_install()
{
    host_app_link().varmanage = gui_varmgr_open;
    host_session_busy_subscribe(gui_varmgr_set_busy);
    gui_refresh_views.variables_manager = refresh_varmgr;
    window_pref_manager_add(&CVePrefManager::Instance());
}
