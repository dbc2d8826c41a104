// The docking panes' captions, their buttons and the pane list of a
// floating pane.
#include "ui/mainframe/pane_caption.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <cmath>

#include "ui/mainframe/main_frame.h"
#include "ui/panes/filtered_list_pane.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Keeping both funnel widths even lets steps of 2 land exactly on the minimum: 13 becomes 12, and
// 12 stays.
int even_down(int v) { return v % 2 ? v - 1 : v; }

// 96 dpi counts as 1.0, so 144 dpi gives 1.5; a null widget is taken as unscaled.
double scale_of(const QWidget *w)
{
    return w ? w->logicalDpiX() / 96.0 : 1.0;
}

// The funnel button: drawn in the button's text colour.
class FunnelButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // The base class paints first, because its background would otherwise cover the funnel.
        QToolButton::paintEvent(e);
        QPainter p(this);
        const QColor c = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        for (const QRect &r : pane_funnel_lines(rect(), scale_of(this)))
            p.fillRect(r, c);
    }
};

// The dock's widget may be the list itself or a container with the list somewhere inside. A
// missing frame, pane or widget gives null.
FilteredListPane *list_of(CMainFrame *f, int pane_id)
{
    QDockWidget *d = f ? f->Pane(pane_id) : nullptr;
    QWidget *w = d ? d->widget() : nullptr;
    if (auto *l = qobject_cast<FilteredListPane *>(w))
        return l;
    return w ? w->findChild<FilteredListPane *>() : nullptr;
}

}  // namespace

QString pane_button_tooltip(int button_id)
{
    const char *key = nullptr;
    switch (button_id) {
    case PANE_BUTTON_FILTERBAR: key = "LBL_DOCKINGPANE_FILTERBAR"; break;
    case PANE_BUTTON_AUTOHIDE: key = "LBL_DOCKINGPANE_AUTOHIDE"; break;
    case PANE_BUTTON_CLOSE: key = "LBL_DOCKINGPANE_CLOSE"; break;
    case PANE_BUTTON_MAXIMIZE: key = "LBL_DOCKINGPANE_MAXIMIZE"; break;
    case PANE_BUTTON_RESTORE: key = "LBL_DOCKINGPANE_RESTORE"; break;
    case PANE_BUTTON_MENU: key = "LBL_DOCKINGPANE_MENU"; break;
    case PANE_BUTTON_ACTIVETOOLS: key = "LBL_DOCKINGPANE_SELECTWINDOW_ACTIVETOOLS"; break;
    case PANE_BUTTON_ACTIVEFILES: key = "LBL_DOCKINGPANE_SELECTWINDOW_ACTIVEFILES"; break;
    default: return {};
    }
    return gui_text_ui_core(key);
}

bool pane_has_filter_button(int pane_id) { return pane_id == GUI_PANE_VARIABLES || pane_id == GUI_PANE_REVIEW; }

// With a button 22 wide at scale 1, 0.6 * 22 is cut to 13 and evened to 12, and the minimum is 2.
// The lines are 12, 10, 8, 6, 4 and 2 wide, the first one 5 pixels in from the left. They fill
// rows top to top + 5, so the stem starts at top + (12 - 2) / 2 + 1 = top + 6, 2 wide and 4 high.
std::vector<QRect> pane_funnel_lines(const QRect &button, double dpi_scale)
{
    std::vector<QRect> lines;
    const int w = button.width();
    const int first = even_down((int)(0.6 * w));
    const int minimum = even_down((int)(2 * dpi_scale));
    const int top = button.top() + (int)(3 * dpi_scale);
    int y = top;
    int last = -1;
    // A scale below 1 can bring the minimum down to 0; the second test then keeps out an empty
    // line.
    for (int width = first; width >= minimum && width > 0; width -= 2) {
        lines.emplace_back(button.left() + (w - width) / 2, y++, width, 1);
        last = width;
    }
    // A button too narrow for a single line gets no stem either, so the result is empty.
    if (last < 0)
        return lines;
    // The stem, as wide as the last line, right below the lines.
    const int stem_top = top + (first - minimum) / 2 + 1;
    const int stem = (int)(4 * dpi_scale);
    lines.emplace_back(button.left() + (w - last) / 2, stem_top, last, stem);
    return lines;
}

// The new state is the opposite of what the list itself reports, so no copy is kept here. True
// means that a list was found, not that its bar now shows.
bool pane_toggle_filter_bar(CMainFrame *frame, int pane_id)
{
    if (!pane_has_filter_button(pane_id))
        return false;
    FilteredListPane *l = list_of(frame, pane_id);
    if (!l)
        return false;
    l->ShowFilterBar(!l->FilterBarShown());
    return true;
}

// Without a frame the menu is empty but never null. Hidden panes are listed too, which lets the
// user bring them back.
QMenu *pane_float_menu(CMainFrame *frame, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (!frame)
        return menu;
    for (int id : MAIN_PANE_IDS)
        if (QDockWidget *d = frame->Pane(id)) {
            QAction *a = menu->addAction(d->windowTitle());
            a->setData(id);
            a->setProperty("manual_update", true);
        }
    return menu;
}

void pane_show_and_activate(CMainFrame *frame, int pane_id)
{
    QDockWidget *d = frame ? frame->Pane(pane_id) : nullptr;
    if (!d)
        return;
    // The pane must be visible before it can be raised or activated. Raising also brings a tabbed
    // pane to the front of its group.
    d->show();
    d->raise();
    // Only a floating pane is a window of its own; a docked one lies in the main window.
    if (d->isFloating())
        d->activateWindow();
    if (QWidget *w = d->widget())
        w->setFocus(Qt::OtherFocusReason);
}

// ---- the caption -----------------------------------------------------------

CPaneCaption::CPaneCaption(QDockWidget *dock, int pane_id) : QWidget(dock), dock_(dock), pane_id_(pane_id)
{
    setObjectName(QStringLiteral("caption%1").arg(pane_id));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 2, 1);
    row->setSpacing(1);
    title_ = new QLabel(dock->windowTitle(), this);
    row->addWidget(title_, 1);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 4;
    // Buttons appear from left to right in the order of these calls. They take no focus, so a
    // click leaves the keyboard where it was, and the button_id property is what Button() searches
    // by.
    auto make = [this, row, side](QToolButton *b, int id) {
        b->setObjectName(QStringLiteral("captionButton%1").arg(id));
        b->setAutoRaise(true);
        b->setFixedSize(side, side);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("button_id", id);
        row->addWidget(b);
        return b;
    };
    filter_ = make(new FunnelButton(this), PANE_BUTTON_FILTERBAR);
    float_ = make(new QToolButton(this), PANE_BUTTON_MENU);
    float_->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton, nullptr, this));
    close_ = make(new QToolButton(this), PANE_BUTTON_CLOSE);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    connect(filter_, &QToolButton::clicked, this, [this] { pane_toggle_filter_bar(main_frame(), pane_id_); });
    // The change of state comes back through topLevelChanged, which runs UpdateButtons and swaps
    // this button's id and tooltip.
    connect(float_, &QToolButton::clicked, this, [this] { dock_->setFloating(!dock_->isFloating()); });
    connect(close_, &QToolButton::clicked, dock_, &QDockWidget::close);
    connect(dock_, &QDockWidget::windowTitleChanged, this, [this](const QString &t) {
        title_->setText(t);
        title_->setToolTip(t);
    });
    connect(dock_, &QDockWidget::featuresChanged, this, [this] { UpdateButtons(); });
    connect(dock_, &QDockWidget::topLevelChanged, this, [this] { UpdateButtons(); });
    // The signals above report only later changes, so the first state is set by hand.
    UpdateButtons();
}

// The float button answers to PANE_BUTTON_MENU while docked and to PANE_BUTTON_RESTORE while
// floating; asking for the other id gives null. Hidden buttons are found as well.
QToolButton *CPaneCaption::Button(int button_id) const
{
    for (QToolButton *b : {filter_, float_, close_})
        if (b->property("button_id").toInt() == button_id)
            return b;
    return nullptr;
}

void CPaneCaption::UpdateButtons()
{
    filter_->setVisible(pane_has_filter_button(pane_id_));
    filter_->setToolTip(pane_button_tooltip(PANE_BUTTON_FILTERBAR));
    const QDockWidget::DockWidgetFeatures f = dock_->features();
    float_->setVisible(f.testFlag(QDockWidget::DockWidgetFloatable));
    // Docked the button floats the pane (the pane's position); floating
    // it puts the pane back.
    const int float_id = dock_->isFloating() ? PANE_BUTTON_RESTORE : PANE_BUTTON_MENU;
    float_->setProperty("button_id", float_id);
    // The object name stays the same in both states, unlike the id.
    float_->setObjectName(QStringLiteral("captionButtonFloat"));
    float_->setToolTip(pane_button_tooltip(float_id));
    close_->setVisible(f.testFlag(QDockWidget::DockWidgetClosable));
    close_->setToolTip(pane_button_tooltip(PANE_BUTTON_CLOSE));
    // Over the title the tooltip is the pane's title.
    title_->setToolTip(dock_->windowTitle());
}

void CPaneCaption::contextMenuEvent(QContextMenuEvent *e)
{
    // Ignoring the event lets Qt pass it on to the parent widget.
    if (!dock_->isFloating()) {
        // A docked pane's caption menu is the frame's.
        e->ignore();
        return;
    }
    QMenu *menu = pane_float_menu(main_frame(), this);
    connect(menu, &QMenu::triggered, this, [](QAction *chosen) {
        pane_show_and_activate(main_frame(), chosen->data().toInt());
    });
    // exec() returns after the menu closes, and a choice has run the handler above by then, so the
    // menu can be deleted next. Dismissing it shows no pane.
    menu->exec(e->globalPos());
    delete menu;
    e->accept();
}

void pane_captions_install(CMainFrame *frame)
{
    if (!frame)
        return;
    for (int id : MAIN_PANE_IDS) {
        QDockWidget *d = frame->Pane(id);
        // Panes that already have this caption are skipped, so repeated calls do not stack up new
        // ones.
        if (d && !qobject_cast<CPaneCaption *>(d->titleBarWidget()))
            d->setTitleBarWidget(new CPaneCaption(d, id));
    }
}

void pane_tab_tooltips(CMainFrame *frame)
{
    if (!frame)
        return;
    // QMainWindow keeps the tab bars of its docks as direct children; a deeper search would also
    // reach tab bars inside the panes. The texts are copied once, so changed tabs need another
    // call.
    for (QTabBar *bar : frame->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i)
            bar->setTabToolTip(i, bar->tabText(i));
}
