// The panes' widgets in the main frame's docks: the Variables, Review and
// Properties panes, the main Properties pane's previous and next buttons,
// the refresh after each command, and the preference manager's hooks.
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QTreeView>

#include "ui/mainframe/main_frame.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_windows.h"

namespace {

// Finds the Variables, Review and Properties panes in the main frame's docks, creates them on
// request and connects them. main_pane_content sets the hooks through which the preference manager
// loads and saves the panes, then builds the widget asked for. The Variables and Properties panes
// look each other up through main_pane_widget, so they can be created in either order. The
// Properties pane's previous and next buttons act on the current row of the Variables list.
// main_panes_unlink undoes the wiring.
CVariableView *variables_view()
{
    return qobject_cast<CVariableView *>(main_pane_widget(GUI_PANE_VARIABLES));
}

CDataPropertyPane *properties_pane()
{
    return qobject_cast<CDataPropertyPane *>(main_pane_widget(GUI_PANE_PROPERTIES));
}

// The Variables and Properties panes know each other once both exist.
void link_panes(CVariableView *vars, CDataPropertyPane *props)
{
    // Called from both creation branches, where the other pane may still be null; the call made
    // for the second pane then passes both.
    if (vars || props)
        gui_panes_install_refresh(vars, props);
}

void moved_focus(int step)
{
    CVariableView *v = variables_view();
    if (!v)
        return;
    QTreeView *list = v->report();
    const QModelIndex at = list->currentIndex();
    if (!at.isValid())
        return;
    // Steps do not wrap. With 5 rows, row 4 plus 1 gives 5 and row 0 minus 1 gives -1, and both
    // leave the focus where it is.
    const int row = at.row() + step;
    if (row < 0 || row >= list->model()->rowCount())
        return;
    const QModelIndex to = list->model()->index(row, at.column() < 0 ? 0 : at.column());
    // Moves the current index and selects its whole row in one step, so the selection never stays
    // behind on the old row.
    list->selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

template <typename T> T *as(QWidget *w) { return qobject_cast<T *>(w); }

}  // namespace

CMainPropertyPane::CMainPropertyPane(QWidget *parent) : CDataPropertyPane(parent)
{
    setObjectName(QStringLiteral("MainPropertyPane"));
    EnableToolbar();
}

void CMainPropertyPane::OnPrevVariable()
{
    if (main_frame())
        moved_focus(-1);
}

void CMainPropertyPane::OnNextVariable()
{
    if (main_frame())
        moved_focus(1);
}

bool CMainPropertyPane::PrevEnabled()
{
    CVariableView *v = variables_view();
    const QModelIndex at = v ? v->report()->currentIndex() : QModelIndex();
    return at.isValid() && at.row() != 0;
}

bool CMainPropertyPane::NextEnabled()
{
    CVariableView *v = variables_view();
    const QModelIndex at = v ? v->report()->currentIndex() : QModelIndex();
    // Reading v here needs no null test of its own: without a view the index is invalid and the &&
    // stops first. With 5 rows, row 4 is the last and gives false.
    return at.isValid() && at.row() != v->report()->model()->rowCount() - 1;
}

QWidget *main_pane_content(int id, QWidget *parent)
{
    // The hooks are set again on each call, whatever the id, which is harmless because the values
    // are the same. Each one casts its widget first and does nothing for null or for another
    // class, so the manager can pass on whatever main_pane_widget returns.
    main_pane_hooks.properties_load = [](QWidget *w) {
        if (auto *p = as<CDataPropertyPane>(w))
            p->LoadState(&CMainPrefManager::Instance());
    };
    main_pane_hooks.properties_save = [](QWidget *w) {
        if (auto *p = as<CDataPropertyPane>(w))
            p->SaveState(&CMainPrefManager::Instance());
    };
    main_pane_hooks.variables_load = [](QWidget *w) {
        if (auto *v = as<CVarViewBasePane>(w))
            v->LoadPrefs(&CMainPrefManager::Instance());
    };
    main_pane_hooks.variables_save = [](QWidget *w) {
        if (auto *v = as<CVarViewBasePane>(w))
            v->SavePrefs(&CMainPrefManager::Instance());
    };
    main_pane_hooks.review_load = [](QWidget *w) {
        if (auto *r = as<CReviewView>(w))
            r->LoadPrefs(&CMainPrefManager::Instance());
    };
    main_pane_hooks.review_save = [](QWidget *w) {
        if (auto *r = as<CReviewView>(w))
            r->SavePrefs(&CMainPrefManager::Instance());
    };
    main_pane_hooks.properties_locked = [](QWidget *w) {
        auto *p = as<CDataPropertyPane>(w);
        return p && p->Locked();
    };
    switch (id) {
    case GUI_PANE_VARIABLES: {
        auto *v = new CVariableView(parent);
        // The new pane is passed directly because it only reaches its dock after this function has
        // returned it, so a lookup by id would not find it yet.
        link_panes(v, properties_pane());
        return v;
    }
    case GUI_PANE_REVIEW:
        return new CReviewView(parent);
    case GUI_PANE_PROPERTIES: {
        auto *p = new CMainPropertyPane(parent);
        link_panes(variables_view(), p);
        return p;
    }
    default:
        return nullptr;
    }
}

void main_panes_unlink()
{
    gui_panes_install_refresh(nullptr, nullptr);
    // With the hooks null again, CMainPrefManager::Save skips all three panes, so state worth
    // keeping must be saved before this call.
    main_pane_hooks = main_pane_hooks_t{};
}
