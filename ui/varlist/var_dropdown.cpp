// The variable drop-down list and the variable-list control.
#include "ui/varlist/var_dropdown.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractItemDelegate>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/var_pane_model.h"
#include "ui/panes/varlist_fill.h"

// ---- the model ------------------------------------------------------------------------

void VarListModel::fill(int vtype)
{
    // The reset brackets the whole refill, count_ included, so that views drop their old indexes
    // and read the new row count only at endResetModel().
    beginResetModel();
    if (entries_.empty())
        entries_.resize(VPM_MAX_ROWS);
    // The buffer's size is passed as the limit, so n counts entries that fit in entries_.
    int32_t n = varlist_numbers(entries_.data(), static_cast<int32_t>(entries_.size()));
    // Filters in place: kept never passes k, so no entry is overwritten before it is read. With
    // types byte, str5, int and vtype 2, only number 2 is kept, it moves to entries_[0] and n
    // becomes 1. A vtype other than 1 or 2 keeps every entry.
    if (vtype == 1 || vtype == 2) {
        const bool want_string = vtype == 2;
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k) {
            const std::string_view t = varlist_type(entries_[k]);
            // The prefix test takes "strL" as a string type along with the numbered ones.
            if ((t.substr(0, 3) == "str") == want_string)
                entries_[kept++] = entries_[k];
        }
        n = kept;
    }
    count_ = n;
    endResetModel();
}

int VarListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : count_;
}

int32_t VarListModel::varnum(int row) const
{
    // 0 can stand for "no variable" because the numbers start at 1; data() and pick() both test
    // for it.
    return row >= 0 && row < count_ ? entries_[row] : 0;
}

QVariant VarListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    // A variable dropped since the fill shows nothing.
    const int32_t v = varnum(index.row());
    if (v <= 0 || v > host_data_nvars())
        return QVariant();
    const std::string_view name = varlist_name(v);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// ---- the pop-up -----------------------------------------------------------------------

namespace {

bool is_navigation(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// The scale against 96 dots per inch, never below 1: 144 gives 1.5, 72 gives 1.
double dpi_scale(const QWidget *w)
{
    const double s = w->logicalDpiX() / 96.0;
    return s < 1 ? 1 : s;
}

// A row: the name at 2 pixels from the left in the window-text colour on
// the window colour, the highlighted row on the highlight colour.
class RowPainter : public QAbstractItemDelegate {
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &index) const override
    {
        const bool lit = o.state & QStyle::State_Selected;
        p->fillRect(o.rect, o.palette.brush(lit ? QPalette::Highlight : QPalette::Base));
        p->setPen(o.palette.color(lit ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(o.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data().toString());
    }
    // The same height formula as the constructor's section size; change both together, or the rows
    // and the hint disagree.
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &) const override
    {
        return QSize(o.rect.width(), o.fontMetrics.height() + o.fontMetrics.leading());
    }
};

}  // namespace

VarDropdown::VarDropdown() : QFrame(nullptr, Qt::Popup)
{
    setObjectName(QStringLiteral("VarDropdown"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *lay = new QVBoxLayout(this);
    // Without margins the list fills the frame up to its 1-pixel border; varlist_window_height()
    // adds 2 pixels for the top and bottom lines.
    lay->setContentsMargins(0, 0, 0, 0);
    model_ = new VarListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("VarDropdownList"));
    list_->setModel(model_);
    list_->setItemDelegate(new RowPainter(list_));
    list_->horizontalHeader()->hide();
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, move events would come only with a button held, and hovering would not
    // move the highlight.
    list_->setMouseTracking(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFont(QApplication::font("QDialog"));
    // The row pitch: the dialog font's height and leading, no spacing.
    const QFontMetrics fm(list_->font());
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header's own minimum is lowered first so that it cannot hold the rows above the font's
    // pitch.
    list_->verticalHeader()->setMinimumSectionSize(1);
    list_->verticalHeader()->setDefaultSectionSize(fm.height() + fm.leading());
    // The list is as tall as the frame makes it, down to no rows at all.
    lay->setSizeConstraint(QLayout::SetNoConstraint);
    list_->setMinimumSize(0, 0);
    setMinimumSize(0, 0);
    lay->addWidget(list_);
    // Both need the filter: mouse events arrive at the viewport, key presses at the table itself.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
}

VarDropdown *var_dropdown()
{
    // The pointer turns null if the pop-up is destroyed, and the next call then makes a new one.
    static QPointer<VarDropdown> one;
    if (!one)
        one = new VarDropdown;
    return one.data();
}

bool VarDropdown::open_under(VarListControl *control) { return varlist_window_show(control); }

// At least 1, since visible_rows() divides by it.
int VarDropdown::row_pitch() const { return std::max(1, list_->verticalHeader()->defaultSectionSize()); }

// The scroll bar's value is taken as a row index, which holds as long as the view scrolls by item
// and not by pixel.
int VarDropdown::first_visible() const { return list_->verticalScrollBar()->value(); }

// Counts whole rows only, and at least one, so that the paging sums always have a page to work
// with.
int VarDropdown::visible_rows() const { return std::max(1, list_->viewport()->height() / row_pitch()); }

// Counts from 1, and gives 1 when nothing is current, so the keys have a row to start from even in
// an empty list.
int VarDropdown::current_row() const { return list_->currentIndex().isValid() ? list_->currentIndex().row() + 1 : 1; }

void VarDropdown::set_first_visible(int t)
{
    list_->verticalScrollBar()->setValue(std::max(0, t));
    list_->viewport()->update();
}

// Takes a 1-based row and clamps it to 1..n; an empty list is left alone.
void VarDropdown::make_current(int c)
{
    const int n = model_->rowCount();
    if (n <= 0)
        return;
    list_->setCurrentIndex(model_->index(std::max(1, std::min(c, n)) - 1, 0));
}

// QRect::bottom() is the last pixel inside, hence the +1 and -1. A field at top 1000, 20 high,
// puts a 182-pixel list at 1020; on a 1080-pixel screen that would end at 1202, so the list moves
// to 818 with its bottom at 999.
QRect varlist_window_place(const QRect &field, int height, int screen_height)
{
    QRect r(field.left(), field.bottom() + 1, field.width(), height);
    // Below the screen's bottom it goes above the field, its bottom at the
    // field's top.
    if (r.top() + height > screen_height)
        r.moveBottom(field.top() - 1);
    return r;
}

// The asked height can only raise the result, and the integer division drops a part row. With
// pitch 18, 4 rows and nothing asked give 72 + 2 = 74; 200 rows with 200 asked give 11 rows, 198 +
// 2 = 200. No rows and nothing asked leave just the 2 border pixels.
int varlist_window_height(int listed, int pitch, int asked)
{
    pitch = std::max(1, pitch);
    const int h = std::max(std::min(listed, VARLIST_POPUP_ROWS) * pitch, asked);
    return h / pitch * pitch + 2;
}

bool varlist_window_show(VarListControl *control)
{
    if (!control)
        return false;
    if (host_data_nvars() == 0) {
        QApplication::beep();
        return false;
    }
    if (host_session_busy()) {
        const std::string a = gui_msgbox_text("PDIALOG_MSGBOX_KORVA_BUSY_CANNOT_PERFORM");
        gui_msgbox_plain(0, control, a.c_str(), nullptr, nullptr);
        return false;
    }
    // The model is refilled at each opening, and before the height is worked out, because the
    // height depends on the new row count.
    VarDropdown *d = var_dropdown();
    d->model()->fill(control->vtype());
    // pick() and the key forwarding in eventFilter() write to this control's edit.
    d->opener_ = control;
    const int pitch = d->row_pitch();
    // The larger of the two requests counts: 15 rows at pitch 18 ask for 270 pixels, even when the
    // list height is 0.
    const int asked = std::max(control->list_height(), control->rows() * pitch);
    const int height = varlist_window_height(d->model()->rowCount(), pitch, asked);
    const QRect field(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QScreen *screen = control->screen();
    // The screen's bottom edge in global coordinates, as the field's are. With no screen the limit
    // is so large that the list stays below the field.
    const int screen_height = screen ? screen->geometry().bottom() + 1 : 1 << 30;
    d->setUpdatesEnabled(false);
    d->setGeometry(varlist_window_place(field, height, screen_height));
    d->setUpdatesEnabled(true);
    d->show();
    // The key handling hangs on the table's key presses, so the table must have the focus.
    d->list()->setFocus();
    return true;
}

bool varlist_window_refresh()
{
    VarDropdown *d = var_dropdown();
    if (host_data_nvars() == 0 || !d->isVisible())
        return false;
    // A repaint is enough for changed names, as data() reads them afresh; the rows themselves stay
    // those of the last fill.
    d->list()->viewport()->update();
    return true;
}

bool varlist_window_scroll(VarDropdown *d)
{
    const int t = d->first_visible(), v = d->visible_rows(), c = d->current_row();
    if (c - t >= 1 && c - t <= v)
        return false;
    d->set_first_visible(c - 1);
    return true;
}

// The wheel or scroll bar can leave the current row out of sight, so all keys but Home and End
// first bring it back with varlist_window_scroll() and then read t again. A key that is handled
// returns true even when nothing moves, so that it is not passed on to the edit.
bool varlist_window_key(VarDropdown *d, int key, bool choose)
{
    const int n = d->model()->rowCount();
    int t = d->first_visible();
    const int v = d->visible_rows();
    int c = d->current_row();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (choose) {
            varlist_window_scroll(d);
            t = d->first_visible();
            const int row = d->list()->rowAt((c - t - 1) * d->row_pitch() + d->row_pitch() / 2);
            if (row >= 0)
                d->pick(row);
        }
        return true;
    case Qt::Key_PageUp:
        varlist_window_scroll(d);
        t = d->first_visible();
        // The first press goes to the top line; from there the page moves back v - 1 rows, so the
        // old top row stays in view as the last. With t = 20, v = 10 and c = 21, t becomes 11 and
        // row 12 is current.
        if (c - t == 1) {
            t = std::max(0, t + 1 - v);
            d->set_first_visible(t);
        }
        d->make_current(t + 1);
        return true;
    case Qt::Key_PageDown:
        varlist_window_scroll(d);
        t = d->first_visible();
        // The mirror of Page Up: with t = 0, v = 10, c = 10 and n = 50, t becomes 9 and row 19 is
        // current. The n - v limit stops the page at the list's end.
        if (c - t == v) {
            t = std::max(0, std::min(n - v, t + v - 1));
            d->set_first_visible(t);
        }
        d->make_current(std::min(n, t + v));
        return true;
    case Qt::Key_End:
        d->make_current(n);
        d->set_first_visible(std::max(0, n - v));
        return true;
    case Qt::Key_Home:
        d->make_current(1);
        d->set_first_visible(0);
        return true;
    case Qt::Key_Up:
        varlist_window_scroll(d);
        t = d->first_visible();
        c = d->current_row();
        // No wrapping at either end: the key is taken and the row stays.
        if (c < 2)
            return true;
        // On the top line the list scrolls one row first, so that the new current row is visible.
        if (c - t == 1)
            d->set_first_visible(t - 1);
        d->make_current(c - 1);
        return true;
    case Qt::Key_Down:
        varlist_window_scroll(d);
        t = d->first_visible();
        c = d->current_row();
        if (c >= n)
            return true;
        if (c - t == v)
            d->set_first_visible(t + 1);
        d->make_current(c + 1);
        return true;
    default:
        return false;
    }
}

void VarDropdown::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    // The one pop-up is reused, so every opening starts again at the top with the first row
    // highlighted.
    list_->scrollToTop();
    if (model_->rowCount() > 0)
        list_->setCurrentIndex(model_->index(0, 0));
}

void VarDropdown::hideEvent(QHideEvent *e)
{
    QFrame::hideEvent(e);
    list_->setCurrentIndex(QModelIndex());
    list_->clearSelection();
}

void VarDropdown::pick(int row)
{
    // While a programmed dialog is on screen nothing is picked.
    if (host_dialog_on_screen())
        return;
    // The dataset or the control may have gone since the list was filled, so the number is checked
    // again and opener_ may be null.
    const int32_t v = model_->varnum(row);
    VarListControl *c = opener_.data();
    if (v <= 0 || v > host_data_nvars() || !c)
        return;
    const std::string_view sv = varlist_name(v);
    const QString name = QString::fromUtf8(sv.data(), static_cast<qsizetype>(sv.size()));
    QLineEdit *edit = c->edit();
    if (c->single()) {
        edit->setText(name);
        // Selected, so that typing next replaces the name.
        edit->selectAll();
        hide();
    } else {
        // QLineEdit::insert() replaces any selected text; otherwise the name goes in at the
        // cursor.
        edit->insert(QLatin1Char(' ') + name);
    }
}

bool VarDropdown::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == list_->viewport()) {
        if (e->type() == QEvent::MouseMove) {
            // The row under the pointer is the highlighted one.
            const QModelIndex at = list_->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint());
            // Below the last row the index is invalid and the highlight stays where it was.
            if (at.isValid() && at != list_->currentIndex())
                list_->setCurrentIndex(at);
        } else if (e->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            // The pick comes on the release, for the row then under the pointer.
            const QModelIndex at = list_->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint());
            if (at.isValid())
                pick(at.row());
            return true;
        } else if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
            // Swallowed, so that a right press does not move the selection.
            return true;
        }
    } else if (watched == list_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Handled before the rest, or Escape would go to the edit as a key the list does not take.
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (varlist_window_key(this, k->key(), true))
            return true;
        if (!is_navigation(k->key())) {
            // A key the list does not take goes to the control's edit; Tab
            // closes the list first, as it leaves the field.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                hide();
            // hide() leaves opener_ set, so Tab still reaches the edit after the list has closed.
            // Returning true keeps the table from acting on the key as well.
            if (VarListControl *c = opener_.data()) {
                QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
                QApplication::sendEvent(c->edit(), &copy);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, e);
}

// ---- the control ----------------------------------------------------------------------

VarListControl::VarListControl(QWidget *parent, bool single, int vtype, int rows)
    : QWidget(parent), single_(single), vtype_(vtype), rows_(rows)
{
    setObjectName(QStringLiteral("VarListControl"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("VarListEdit"));
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("VarListButton"));
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAutoRaise(false);
    // The list opens on the press; the button is drawn pressed until the
    // release, wherever the pointer went.
    connect(button_, &QToolButton::pressed, this, [this] {
        // The edit takes the focus before the list opens, as picks and forwarded keys act on it.
        edit_->setFocus();
        var_dropdown()->open_under(this);
    });
    setFocusProxy(edit_);
    place_button();
}

void VarListControl::place_button()
{
    const double sx = dpi_scale(this);
    // Truncated to whole pixels: at 120 dots per inch 19 * 1.25 = 23.75 gives 23. The edit gets
    // the remaining width, never less than 0.
    const int bw = static_cast<int>(std::trunc(VARLIST_BUTTON_WIDTH * sx));
    const int h = height();
    edit_->setGeometry(0, 0, std::max(0, width() - bw), h);
    button_->setGeometry(width() - bw, 0, bw, h);
}

void VarListControl::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    place_button();
}

void VarListControl::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The event comes after the change, so isEnabled() already gives the new state.
    if (e->type() == QEvent::EnabledChange)
        button_->setEnabled(isEnabled());
}

void VarListControl::mousePressEvent(QMouseEvent *e)
{
    window()->raise();
    edit_->setFocus();
    QWidget::mousePressEvent(e);
}
