// The main window's preference manager (section "KorvaWindow"): loads and
// saves the state of the three panes that keep some (Properties, Variables,
// Review) while the main frame exists; and the wiring of the panes' widgets
// into the frame's docks.
#pragma once
#include "ui/panes/property_pane.h"
#include "ui/prefs/pref_manager.h"

class QWidget;

class CMainPrefManager : public CPrefManager {
public:
    static CMainPrefManager &Instance();
    void SetDefaults(gui_placement *p) override;
    void Load() override;
    void Save() override;
    void Reset() override;

private:
    CMainPrefManager();
};

// What the panes do for the manager and the frame, set by the code that
// puts the panes' widgets into the docks (null: the pane keeps nothing).
struct main_pane_hooks_t {
    void (*properties_load)(QWidget *pane) = nullptr;
    void (*properties_save)(QWidget *pane) = nullptr;
    void (*variables_load)(QWidget *pane) = nullptr;
    void (*variables_save)(QWidget *pane) = nullptr;
    void (*review_load)(QWidget *pane) = nullptr;
    void (*review_save)(QWidget *pane) = nullptr;
    // The Properties pane's lock state.
    bool (*properties_locked)(QWidget *pane) = nullptr;
};
extern main_pane_hooks_t main_pane_hooks;

// The main window's Properties pane: the shared pane with the lock and the
// previous and next buttons, which move the Variables pane's focus.
class CMainPropertyPane : public CDataPropertyPane {
    Q_OBJECT
public:
    explicit CMainPropertyPane(QWidget *parent);
    void OnPrevVariable() override;
    void OnNextVariable() override;
    // Previous: a focused row that is not the first; next: one that is not
    // the last. Both off without a focused row.
    static bool PrevEnabled();
    static bool NextEnabled();
    bool PrevVariableEnabled() const override { return PrevEnabled(); }
    bool NextVariableEnabled() const override { return NextEnabled(); }
};

// Takes the panes out of the refresh and the manager's hooks.
void main_panes_unlink();

// The widget inside a pane of the main frame, or null.
QWidget *main_pane_widget(int id);
// Whether the Properties pane is locked (false without one).
bool main_properties_locked();
