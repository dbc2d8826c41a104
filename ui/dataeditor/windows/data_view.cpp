// The Data Editor's view and its find bar.
#include <cstring>
#include <string>

#include "include/korva/host/texts.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/services/gui_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Places a grid window above a find bar and routes the bar's buttons, menu and keys through one
// command dispatcher. A search runs through the grid's own entry point and leaves its outcome in
// the grid's fields, which updateCommands turns into the status text, the busy mark and the
// enabled states. A timer repeats that update, so changes made to the grid elsewhere show up as
// well. The search options live in the shared preferences, not in the view. Printing goes through
// the pointer below and does nothing while it is null.
void (*dataed_view_print)(CDataView *, bool) = nullptr;

namespace {

// The find bar's status: never moved into the bar's overflow when the
// view is narrow (the Data Editor's default size leaves the bar too short
// for the longer texts), its text cut with "..." to the room left and
// shown whole as its tooltip.
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of zero lets the tool bar shrink the label instead of moving it to the
    // overflow; the height stays that of a normal label.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        // The text is shortened only while painting, so text() stays whole for the tooltip that
        // updateCommands sets.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        style()->drawItemText(&p, r, alignment(), palette(), isEnabled(), shown, foregroundRole());
    }
};

// The QString copies the bytes, so the local buffer may go when the function returns.
QString text_of(const char *kind, const char *key)
{
    char buf[1024];
    return QString::fromUtf8(host_text(kind, key, buf, sizeof buf));
}

// The id goes into the object name and a property; connecting the click is left to the caller.
QToolButton *button(QToolBar *bar, int id, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QStringLiteral("cmd%1").arg(id));
    b->setProperty("command_id", id);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    bar->addWidget(b);
    return b;
}

// The id in the action's data is what the menu's handler passes to command().
QAction *option(QMenu *m, int id, const QString &text)
{
    QAction *a = m->addAction(text);
    a->setData(id);
    a->setCheckable(true);
    return a;
}

}  // namespace

// ---- the find box ----

DeFindEdit::DeFindEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("cmd%1").arg(DATAVIEW_CMD_FIND_BOX));
}

// True means the key has been dealt with. Enter searches forwards and Shift+Enter backwards.
// Without an active view, both Enter and Escape go to the line edit as ordinary keys.
bool DeFindEdit::keyHook(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        CDataView *view = dataed_active_view();
        if (!view) return false;
        view->command((e->modifiers() & Qt::ShiftModifier) ? DATAVIEW_CMD_PREVIOUS : DATAVIEW_CMD_NEXT);
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        CDataView *view = dataed_active_view();
        if (!view) return false;
        view->command(DATAVIEW_CMD_CLOSE);
        // The line edit still gets the Escape here, and the true result keeps keyPressEvent from
        // passing it on a second time.
        QLineEdit::keyPressEvent(e);
        return true;
    }
    return false;
}

void DeFindEdit::keyPressEvent(QKeyEvent *e)
{
    if (!keyHook(e)) QLineEdit::keyPressEvent(e);
}

// ---- the view ----

CDataView::CDataView(DataDocument *doc, QWidget *parent) : QWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CDataView"));
    setFocusPolicy(Qt::StrongFocus);
    // The find bar: at the bottom, across the whole width, never moved.
    bar_ = new QToolBar(QStringLiteral("Search"), this);
    bar_->setObjectName(QStringLiteral("Search"));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setAllowedAreas(Qt::NoToolBarArea);
    bar_->setIconSize(QSize(16, 16));
    QToolButton *close = button(bar_, DATAVIEW_CMD_CLOSE, QStyle::SP_DialogCloseButton, text_of("ui_core", "LBL_CLOSE"));
    connect(close, &QToolButton::clicked, this, [this] { command(DATAVIEW_CMD_CLOSE); });
    const QString label = QStringLiteral("  ") + text_of("ui_core", "LBL_FIND") + QStringLiteral(":");
    find_label_ = new QLabel(label, bar_);
    bar_->addWidget(find_label_);
    box_ = new DeFindEdit(bar_);
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() / 96.0 : 1.0;
    // The box is as wide as its label plus 200, scaled from 96 dpi: a label of 40 at 120 dpi gives
    // (40 + 200) * 1.25 = 300.
    box_->setFixedWidth((int)((QFontMetrics(font()).horizontalAdvance(label) + 200) * dpi));
    bar_->addWidget(box_);
    options_button_ = button(bar_, DATAVIEW_CMD_OPTIONS, QStyle::SP_FileDialogDetailedView,
                             text_of("ui_core", "DATA_EDITOR_FIND_CONFIGURE"));
    options_ = new QMenu(options_button_);
    options_button_->setMenu(options_);
    options_button_->setPopupMode(QToolButton::InstantPopup);
    // The menu is rebuilt at each opening, so its marks show the preferences of that moment.
    connect(options_, &QMenu::aboutToShow, this, [this] { fillOptions(options_); });
    connect(options_, &QMenu::triggered, this, [this](QAction *a) { command(a->data().toInt()); });
    QToolButton *prev = button(bar_, DATAVIEW_CMD_PREVIOUS, QStyle::SP_ArrowUp, text_of("ui_core", "FIND_LBL_PREVIOUS"));
    connect(prev, &QToolButton::clicked, this, [this] { command(DATAVIEW_CMD_PREVIOUS); });
    QToolButton *next = button(bar_, DATAVIEW_CMD_NEXT, QStyle::SP_ArrowDown, text_of("ui_core", "FIND_LBL_NEXT"));
    connect(next, &QToolButton::clicked, this, [this] { command(DATAVIEW_CMD_NEXT); });
    busy_ = new QProgressBar(bar_);
    busy_->setObjectName(QStringLiteral("cmd%1").arg(DATAVIEW_CMD_BUSY));
    // An empty range makes the bar show continuous activity instead of a percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(16, 16);
    busy_->setContentsMargins(3, 3, 3, 3);
    // A widget in a tool bar is shown and hidden through the action that addWidget returns, so the
    // actions of the busy mark, Cancel and the status are kept.
    busy_item_ = bar_->addWidget(busy_);
    cancel_ = new QToolButton(bar_);
    cancel_->setObjectName(QStringLiteral("cmd%1").arg(DATAVIEW_CMD_CANCEL));
    cancel_->setText(QStringLiteral(" ") + text_of("ui_core", "BTN_CANCEL"));
    cancel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(cancel_, &QToolButton::clicked, this, [this] { command(DATAVIEW_CMD_CANCEL); });
    cancel_item_ = bar_->addWidget(cancel_);
    status_ = new StatusLabel(bar_);
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    status_->setMinimumWidth(0);
    status_->setObjectName(QStringLiteral("cmd%1").arg(DATAVIEW_CMD_STATUS));
    status_item_ = bar_->addWidget(status_);
    bar_->hide();
    // The print commands, for the frame's menus and tool bar.
    const QString print_text = text_of("ui_core", "TB_FILE_PRINT");
    print_ = new QAction(print_text, this);
    print_->setToolTip(print_text);
    print_->setStatusTip(print_text);
    print_->setData(DATAVIEW_CMD_PRINT);
    connect(print_, &QAction::triggered, this, [this] { command(DATAVIEW_CMD_PRINT); });
    preview_ = new QAction(text_of("menu", "FILE_PRINT_PREVIEW"), this);
    preview_->setData(DATAVIEW_CMD_PREVIEW);
    connect(preview_, &QAction::triggered, this, [this] { command(DATAVIEW_CMD_PREVIEW); });
    // The framework's idle update.
    idle_ = new QTimer(this);
    idle_->setInterval(100);
    connect(idle_, &QTimer::timeout, this, [this] { updateCommands(); });
    idle_->start();
    // The grid may already be complete when the view is built; if not, a later attachGrid call
    // makes its window. The update after it needs the menu, the status items and the print actions
    // to exist.
    attachGrid();
    updateCommands();
}

CDataView::~CDataView() = default;

DataGrid *CDataView::grid() const { return doc_ ? doc_->grid : nullptr; }

// A grid still being created counts as absent, and code that touches the grid's fields asks here
// first.
bool CDataView::gridReady() const
{
    const DataGrid *g = grid();
    return g && !g->creating;
}

// Can be called repeatedly: the window is made once, at the first call that finds the grid ready,
// and later calls return the same one. Until then the result is null.
GridFrameWidget *CDataView::attachGrid()
{
    if (!grid_window_ && gridReady()) {
        grid_window_ = new GridFrameWidget(grid(), this);
        grid_window_->show();
        // The new grid is on top and has the focus: the keys typed next go
        // to its cells, not to the frame's first control.
        grid_window_->raise();
        grid_window_->setFocus();
        layoutChildren();
    }
    return grid_window_;
}

void CDataView::layoutChildren()
{
    const int h = height(), w = width();
    int bh = 0;
    // Asks whether the bar would show within this view, which holds even while the view itself is
    // not yet on screen.
    if (bar_->isVisibleTo(this)) {
        bh = bar_->sizeHint().height();
        bar_->setGeometry(0, h - bh, w, bh);
    }
    // In a view 600 high with a bar of 30, the bar starts at 570 and the grid gets the 570 above
    // it. A view lower than the bar gives the grid a height of 0, not a negative one.
    if (grid_window_ && gridReady()) grid_window_->setGeometry(0, 0, w, std::max(h - bh, 0));
}

void CDataView::resizeEvent(QResizeEvent *) { layoutChildren(); }

void CDataView::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // The view keeps no keyboard input for itself and passes the focus on to the grid.
    if (gridReady()) dataed_focus(grid());
}

void CDataView::paintEvent(QPaintEvent *) {}

void CDataView::fillOptions(QMenu *m)
{
    m->clear();
    auto *group = new QActionGroup(m);
    // The group does not enforce a single choice. A click toggles the clicked mark, and
    // updateCommands then sets the marks again from the preferences, so clicking the chosen one
    // leaves it checked.
    group->setExclusive(false);
    group->addAction(option(m, DATAVIEW_CMD_CONTAINS, text_of("menu", "POPUP_CONTAINS")));
    group->addAction(option(m, DATAVIEW_CMD_MATCHES, text_of("menu", "POPUP_MATCHES")));
    m->addSeparator();
    option(m, DATAVIEW_CMD_MATCH_CASE, text_of("menu", "POPUP_MATCH_CASE"));
    option(m, DATAVIEW_CMD_IGNORE_DIACRITIC, text_of("menu", "POPUP_IGNORE_DIACRITIC_MARKS"));
    updateCommands();
}

// Forward is 1 for the next match and 0 for the previous one.
void CDataView::find(int forward)
{
    const QByteArray text = box_->text().toUtf8();
    DataGrid *g = grid();
    // While a search is running no second one starts, though the commands are still updated below.
    if (gridReady() && !g->find_busy) {
        const CDePrefManager &p = CDePrefManager::Instance();
        g->ep.find(g, text.constData(), forward, p.find_match_type == 1, p.find_match_case == 1,
                   p.find_ignore_diacritic == 1);
        if (g->hwnd_cells) {
            dataed_scrollbars(g);
            dataed_windows_repaint(g);
        }
        // A cell found is the new selection: the frame's panes follow it.
        if (g->find_result == 1 && dataed_windows.toolbar_update) dataed_windows.toolbar_update(g);
    }
    // Kept for the status text, which tells a forward wrap from a backward one.
    last_direction_ = forward;
    updateCommands();
}

// The grid pointer may be null here, so the cases that use it check gridReady() first. Unknown ids
// change nothing but still bring the update at the end.
void CDataView::command(int id)
{
    DataGrid *g = grid();
    CDePrefManager &p = CDePrefManager::Instance();
    switch (id) {
    case DATAVIEW_CMD_CLOSE:
        // Closing the bar also asks a running search to stop, as Cancel does.
        if (gridReady() && g->find_busy) g->find_stopped = 1;
        bar_->hide();
        layoutChildren();
        break;
    case DATAVIEW_CMD_NEXT: find(1); break;
    case DATAVIEW_CMD_PREVIOUS: find(0); break;
    case DATAVIEW_CMD_CANCEL:
        if (gridReady()) g->find_stopped = 1;
        break;
    case DATAVIEW_CMD_CONTAINS: p.find_match_type = 0; break;
    case DATAVIEW_CMD_MATCHES: p.find_match_type = 1; break;
    case DATAVIEW_CMD_MATCH_CASE:
        // While diacritics are ignored the case option cannot be toggled, which matches its
        // disabled menu entry. Its value is kept and applies again once diacritics count.
        if (!p.find_ignore_diacritic) p.find_match_case = p.find_match_case ? 0 : 1;
        break;
    case DATAVIEW_CMD_IGNORE_DIACRITIC: p.find_ignore_diacritic = p.find_ignore_diacritic ? 0 : 1; break;
    case DATAVIEW_CMD_PRINT:
    case DATAVIEW_CMD_PREVIEW:
        // The print actions' states may be as old as the last timer tick, so they are refreshed
        // before isEnabled() is relied on.
        updateCommands();
        if ((id == DATAVIEW_CMD_PRINT ? print_ : preview_)->isEnabled() && dataed_view_print)
            dataed_view_print(this, id == DATAVIEW_CMD_PREVIEW);
        break;
    default: break;
    }
    updateCommands();
}

// Derives all states afresh from the grid and the preferences, so it can run at any time after
// construction, whether or not anything has changed.
void CDataView::updateCommands()
{
    const bool ready = gridReady();
    DataGrid *g = grid();
    // The search status.
    if (!ready) {
        status_item_->setVisible(false);
        cancel_item_->setVisible(false);
        busy_item_->setVisible(false);
    } else {
        cancel_item_->setVisible(g->find_busy != 0);
        busy_item_->setVisible(g->find_busy != 0);
        // A result of 0 reports that nothing was found and takes precedence over the wrap message.
        // Otherwise a nonzero find_option shows that the search wrapped, and zero hides the
        // status.
        if (g->find_result == 0) {
            status_->setText(QStringLiteral(" ") + text_of("ui_core", "FIND_LBL_NOT_FOUND"));
            status_item_->setVisible(true);
        } else if (!g->find_option) {
            status_item_->setVisible(false);
            status_->setText(QString());
        } else {
            status_->setText(QStringLiteral(" ") + text_of("ui_core", last_direction_ ? "FIND_LBL_SEARCH_WRAPPED"
                                                                                      : "FIND_LBL_SEARCH_WRAPPED_BACKWARDS"));
            status_item_->setVisible(true);
        }
        status_->setToolTip(status_->text().trimmed());
    }
    // The options' marks.
    const CDePrefManager &p = CDePrefManager::Instance();
    // The menu has no actions before its first opening, and the loop then does nothing.
    for (QAction *a : options_->actions()) {
        switch (a->data().toInt()) {
        case DATAVIEW_CMD_CONTAINS: a->setChecked(p.find_match_type == 0); break;
        case DATAVIEW_CMD_MATCHES: a->setChecked(p.find_match_type == 1); break;
        case DATAVIEW_CMD_MATCH_CASE:
            a->setChecked(p.find_match_case != 0);
            a->setEnabled(p.find_ignore_diacritic == 0);
            break;
        case DATAVIEW_CMD_IGNORE_DIACRITIC: a->setChecked(p.find_ignore_diacritic != 0); break;
        default: break;
        }
    }
    // Print and Print Preview.
    const bool printable = ready && dataed_col_count(g) > 0;
    print_->setEnabled(printable);
    preview_->setEnabled(printable);
}

void CDataView::showFind()
{
    bar_->show();
    // The layout must follow show(), because it reserves height only for a visible bar.
    layoutChildren();
    box_->setFocus();
}

// Searches for the text already in the box and, unlike showFind, does not move the focus there.
void CDataView::showFindAndSearch(int forward)
{
    bar_->show();
    layoutChildren();
    find(forward);
}

// Null when there is no Data Editor frame, when it is not a main window, or when its central
// widget is not a CDataView; qobject_cast passes a null pointer through as null.
CDataView *dataed_active_view()
{
    QWidget *frame = gui_find_data_editor();
    auto *main = qobject_cast<QMainWindow *>(frame);
    if (!main) return nullptr;
    return qobject_cast<CDataView *>(main->centralWidget());
}
