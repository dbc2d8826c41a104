// The Results view and its MDI child frame.
#include "ui/mainframe/results_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/win_settings.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_windows.h"
#include "ui/services/window_layouts.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Only the write below names this section. The read leaves it to host_win_read_rect, so the two
// have to agree or saved records are no longer found.
constexpr const char *RECORD_SECTION = "Korva";

// The Results font as the text window draws it: the fixed face at 10
// points, one pixel of extra line spacing.
QFont results_font() { return QFont(gui_fixed_font_face(), 10); }
constexpr int RESULTS_LINE_GAP = 1;

}  // namespace

void results_record_read(const char *name, results_record *rec)
{
    // The array is seeded with the caller's values, so a number that the setting lacks comes back
    // unchanged. Callers therefore fill rec with defaults first, as PlaceResults does.
    int16_t numbers[5] = {rec->maximised, rec->left, rec->top, rec->width, rec->height};
    host_win_read_rect(numbers, 5, name);
    *rec = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

void results_record_write(const char *name, const results_record &rec)
{
    // Five int16_t values of at most six characters each, plus four commas, need 34 characters, so
    // the buffer never truncates. The order is the one the read expects.
    char value[128];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d", rec.maximised, rec.left, rec.top, rec.width, rec.height);
    host_pref_set(RECORD_SECTION, name, value);
}

// Only the position changes, never the size. On a screen from 0 to 1920, a window at 1500 that is
// 800 wide ends at 2300 and moves to 1120.
void results_record_keep_on_screen(results_record *rec, const QRect &screen)
{
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    if (rec->left + rec->width >= right)
        rec->left = (int16_t)(right - rec->width);
    // Tested after the right edge, so the left edge wins for a window wider than the screen: 2000
    // wide on 1920 first gives -80, then 0, and the excess runs off the right side.
    if (rec->left < screen.x())
        rec->left = 0;
    if (rec->top + rec->height >= bottom)
        rec->top = (int16_t)(bottom - rec->height);
    if (rec->top < screen.y())
        rec->top = 0;
}

CResultsView::CResultsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("resultsView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("resultsStatus"));
    status_->setSizeGripEnabled(false);
    // 20 pixels at 96 dpi, scaled and rounded to the nearest pixel: 25 at 120 dpi, 30 at 144.
    const int min_height = (int)(20 * logicalDpiY() / 96.0 + 0.5);
    status_->setMinimumHeight(min_height);
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(status_);
        panes_[i]->setObjectName(QStringLiteral("resultsStatus%1").arg(i));
        // The first pane takes all spare width; the other two sit at the right end as permanent
        // widgets, which temporary status messages do not cover.
        if (i == 0)
            status_->addWidget(panes_[i], 1);
        else
            status_->addPermanentWidget(panes_[i]);
    }
    // Holds the status bar at the bottom while there is no text window. SetTextWindow expects this
    // stretch at index 0.
    layout_->addStretch(1);
    layout_->addWidget(status_);
    setFocusPolicy(Qt::StrongFocus);
}

void CResultsView::SetTextWindow(QWidget *text_window)
{
    if (text_window_) {
        layout_->removeWidget(text_window_);
        // Deletion waits for the event loop, so a replaced window that is still handling an event
        // is not destroyed under it.
        text_window_->deleteLater();
    }
    text_window_ = text_window;
    if (!text_window)
        return;
    text_window->setParent(this);
    // The stretch before the status bar gives way to the text window.
    if (QLayoutItem *item = layout_->itemAt(0); item && item->spacerItem())
        delete layout_->takeAt(0);
    layout_->insertWidget(0, text_window, 1);
    // setParent hides a widget, so it has to be shown again explicitly.
    text_window->show();
}

void CResultsView::SetStatusText(const QString &text, int index)
{
    if (index < 0 || index > 2)
        return;
    if (panes_[index]->text() == text)
        return;
    panes_[index]->setText(text);
    ++status_updates_;
}

QString CResultsView::StatusText(int index) const
{
    return index >= 0 && index <= 2 ? panes_[index]->text() : QString();
}

void CResultsView::keyPressEvent(QKeyEvent *e)
{
    // Characters typed in the Results go on to the Command window, Enter
    // among them (Ctrl+V pastes there too); other keys keep their own
    // meaning. The Command window's frame comes to the front, so that the
    // keys typed next reach it by themselves, also from floated Results.
    CCmdEdit *cmd = gui_command_window();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    // Tested before the general case, which rejects every key held with Ctrl.
    if (cmd && ctrl && e->key() == Qt::Key_V) {
        gui_focus_command_window();
        cmd->OnCommand(770);
        return;
    }
    const QString t = e->text();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter needs its own test because its text is a control character and not printable. Tab
    // fails both tests and goes to the base class, as does everything when there is no Command
    // window.
    if (cmd && !ctrl && !alt && !t.isEmpty() && (enter || t.at(0).isPrint())) {
        gui_focus_command_window();
        // sendEvent delivers before it returns, so a copy on the stack lives long enough.
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), t, e->isAutoRepeat(), e->count());
        QApplication::sendEvent(cmd, &copy);
        return;
    }
    QWidget::keyPressEvent(e);
}

void CResultsView::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    raise();
    setFocus(Qt::MouseFocusReason);
}

CChildFrame::CChildFrame(QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("resultsChild"));
    // The view must exist before PlaceResults runs below, because DefaultRecord measures its
    // status bar.
    view_ = new CResultsView(this);
    setWidget(view_);
    char title[256];
    host_text("ui_core", "LBL_WINDOW_RESULTS", title, sizeof title);
    setWindowTitle(QString::fromUtf8(title));
    // The system menu keeps neither Close nor the window cycling items.
    if (QMenu *menu = systemMenu()) {
        // actions() returns a list of its own, so removing entries from the menu does not disturb
        // the loop.
        for (QAction *a : menu->actions()) {
            const QString t = a->text();
            if (t.contains(QStringLiteral("Close"), Qt::CaseInsensitive))
                menu->removeAction(a);
        }
    }
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    PlaceResults(true, true);
}

// Falls back to 1024 by 768 when the window layer reports failure or an empty area, so the records
// are always checked against a real rectangle.
QRect CChildFrame::ScreenArea() const
{
    gui_rect r;
    if (win_virtual_screen(&r) == 0 && r.width() > 0 && r.height() > 0)
        return QRect(r.left, r.top, r.width(), r.height());
    return QRect(0, 0, 1024, 768);
}

results_record CChildFrame::DefaultRecord() const
{
    // Measured as the window draws itself: the scroll bar, the frame border
    // and the status bar around 80 columns by 29 lines.
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int border = 2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    if (border < 0)
        border = 0;
    else if (border > 100)
        border = 8;
    const int status = view_ && view_->StatusBar() ? view_->StatusBar()->sizeHint().height() : 20;
    const QFontMetrics fm(results_font());
    results_record r;
    r.maximised = 1;
    r.left = 0;
    r.top = 0;
    // With an average character 8 wide, a border of 8 and a scroll bar of 17, the width is 8 + 640
    // + 17 = 665.
    r.width = (int16_t)(border + 80 * fm.averageCharWidth() + scroll);
    r.height = (int16_t)(29 * (fm.height() + RESULTS_LINE_GAP) + status + border);
    return r;
}

void CChildFrame::MoveTo(const results_record &r)
{
    setGeometry(r.left, r.top, r.width, r.height);
}

// "TextWin" decides whether the frame is maximised. If it is, and the frame moves directly, the
// rectangle comes from "TextWin2": with "1,0,0,1600,900" and "0,40,30,700,500" the chosen record
// is 1,40,30,700,500. Only the value 1 counts as maximised.
void CChildFrame::PlaceResults(bool read_stored, bool move_directly)
{
    text_win_ = DefaultRecord();
    text_win2_ = text_win_;
    if (read_stored) {
        results_record_read("TextWin", &text_win_);
        results_record_read("TextWin2", &text_win2_);
    }
    const QRect screen = ScreenArea();
    results_record_keep_on_screen(&text_win_, screen);
    chosen_ = text_win_;
    if (text_win_.maximised == 1 && move_directly) {
        results_record_keep_on_screen(&text_win2_, screen);
        chosen_ = text_win2_;
        chosen_.maximised = 1;
    }
    maximize_pending_ = chosen_.maximised == 1 ? 1 : 0;
    // Returns with maximize_pending_ still set, for ApplyPendingMaximize to act on.
    if (move_directly) {
        MoveTo(chosen_);
        return;
    }
    // In the document area's tabs the Results are their tab's page,
    // maximised, whatever a cascaded or tiled area left in the record.
    const bool maximise = chosen_.maximised == 1 || InTabs();
    // When the frame's state already matches, neither branch runs and its present position is
    // kept, even if the record differs.
    if (isMaximized() && !maximise) {
        showNormal();
        MoveTo(chosen_);
    } else if (!isMaximized() && maximise) {
        MoveTo(chosen_);
        MaximizeInClient();
    }
    maximize_pending_ = 0;
}

bool CChildFrame::InTabs() const
{
    // A frame that is not in a document area has no area to ask and counts as not tabbed.
    const QMdiArea *area = mdiArea();
    return area && area->viewMode() == QMdiArea::TabbedView;
}

void CChildFrame::ApplyPendingMaximize()
{
    // In tabs, a frame that is not maximised goes on even with nothing pending; elsewhere only a
    // pending maximise does.
    if (!maximize_pending_ && (!InTabs() || isMaximized()))
        return;
    // Uses the "TextWin" rectangle, not the chosen record, and checks it again because the screen
    // area may have changed since the placement.
    results_record_keep_on_screen(&text_win_, ScreenArea());
    MoveTo(text_win_);
    MaximizeInClient();
    maximize_pending_ = 0;
}

// Ignores the saved records without rewriting them. The default record is marked maximised, so the
// frame takes the default rectangle and is then maximised at once by the second call.
void CChildFrame::ResetPlacement()
{
    if (isMinimized() || isMaximized())
        showNormal();
    PlaceResults(false, true);
    ApplyPendingMaximize();
}

void CChildFrame::MaximizeInClient() { showMaximized(); }

// Ignoring the event refuses every close request, including close() called from code, and not just
// the removed button and menu item.
void CChildFrame::closeEvent(QCloseEvent *e)
{
    if (close_allowed_)
        QMdiSubWindow::closeEvent(e);
    else
        e->ignore();
}
