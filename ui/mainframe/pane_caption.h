// The caption of the main window's docking panes: the pane's title and its
// buttons (the filter bar's funnel on the Variables and Review panes, float
// or dock, close) with their tooltips, and, on a floating pane, a right
// click that lists every pane to show. The tabs of tabbed panes get the
// pane titles as tooltips.
#pragma once
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class CMainFrame;
class QDockWidget;
class QLabel;
class QMenu;
class QToolButton;

// The caption buttons' ids.
enum : int {
    PANE_BUTTON_FILTERBAR = 124,
    PANE_BUTTON_AUTOHIDE = 9488,
    PANE_BUTTON_CLOSE = 9489,
    PANE_BUTTON_MAXIMIZE = 9490,
    PANE_BUTTON_RESTORE = 9491,
    PANE_BUTTON_MENU = 9492,
    PANE_BUTTON_ACTIVETOOLS = 9493,
    PANE_BUTTON_ACTIVEFILES = 9494,
};

// The tooltip of a caption button: the "ui_core" text of its key, empty
// (no tooltip) for another id.
QString pane_button_tooltip(int button_id);

// Whether the filter-bar button shows while the pane of the id is the
// selected one (the Variables and Review panes only).
bool pane_has_filter_button(int pane_id);

// The funnel in a button rectangle: horizontal lines, each 2 pixels shorter
// than the one above while at least the minimum width, centred, from 3
// pixels (scaled) below the top; then a stem of 4 lines (scaled) as wide as
// the last line.
std::vector<QRect> pane_funnel_lines(const QRect &button, double dpi_scale);

// Shows or hides the filter bar of the pane's list (Variables, Review);
// false when the pane has none.
bool pane_toggle_filter_bar(CMainFrame *frame, int pane_id);

// The menu a right click on a floating pane's caption opens: one item per
// pane of the frame, its title as caption and its id as data. The caller
// owns the menu.
QMenu *pane_float_menu(CMainFrame *frame, QWidget *parent);
// Shows and activates the pane of the id.
void pane_show_and_activate(CMainFrame *frame, int pane_id);

class CPaneCaption : public QWidget {
    Q_OBJECT
public:
    CPaneCaption(QDockWidget *dock, int pane_id);
    QToolButton *Button(int button_id) const;
    // Brings the buttons up to the dock's state (features, floating).
    void UpdateButtons();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QDockWidget *dock_;
    int pane_id_;
    QLabel *title_;
    QToolButton *filter_;
    QToolButton *float_;
    QToolButton *close_;
};

// Gives every pane of the frame its caption (again after panes were made).
void pane_captions_install(CMainFrame *frame);
// The tabs of tabbed panes show the pane's title as their tooltip.
void pane_tab_tooltips(CMainFrame *frame);
