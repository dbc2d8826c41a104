// The list box with a tip over items too wide for it.
#include "ui/doedit/doedit_list_tip.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

// The width of a sunken edge, twice of which pads the text.
constexpr int EDGE = 2;

} // namespace

// ---- The tip window -------------------------------------------------------

CDoEditorTipWnd::CDoEditorTipWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("doeditListTip"));
    // Shown without activation; the mouse acts on the list underneath.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    hide_ = new QTimer(this);
    hide_->setSingleShot(true);
    // The id is read when the timer fires, not when it is connected, so numbers given later
    // through SetTimerIds still match in OnTimer.
    connect(hide_, &QTimer::timeout, this, [this] { OnTimer(hideId_); });
    watch_ = new QTimer(this);
    connect(watch_, &QTimer::timeout, this, [this] { OnTimer(watchId_); });
}

CDoEditorTipWnd::~CDoEditorTipWnd() = default;

// Called on every mouse move over the list, so the set-up part runs only while no list is known;
// later calls merely store the list again.
bool CDoEditorTipWnd::Create(CDoEditorTipListBox *list)
{
    if (!list_) {
        RegisterWindowClass();
        setGeometry(QRect());
    }
    list_ = list;
    return true;
}

bool CDoEditorTipWnd::IsOwnerDraw() const { return list_ && list_->OwnerDraw(); }

bool CDoEditorTipWnd::HideTimerActive() const { return hide_->isActive(); }
bool CDoEditorTipWnd::WatchTimerActive() const { return watch_->isActive(); }

void CDoEditorTipWnd::StopTimers()
{
    hide_->stop();
    watch_->stop();
}

QRect CDoEditorTipWnd::VisibleItemRect(int item) const
{
    if (!list_ || item < 0 || item >= list_->count())
        return QRect();
    // Clipping to the viewport leaves an invalid rectangle for an item scrolled wholly out of
    // sight, which callers take as nothing to show.
    const QRect r = list_->visualItemRect(list_->item(item)).intersected(list_->viewport()->rect());
    if (!r.isValid())
        return QRect();
    return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

bool CDoEditorTipWnd::CalcTipRect(int item, QRect *rect) const
{
    const QRect r = VisibleItemRect(item);
    if (!r.isValid() || IsOwnerDraw())
        return false;
    const QString text = list_->item(item)->text();
    if (text.isEmpty())
        return false;
    QRect out = r;
    // The right edge the text needs, one past the last pixel. With the item at screen x 100 and
    // text 200 pixels wide this is 100 + 200 + 4 = 304; as QRect::right() is the last pixel
    // inside, the tip's right becomes 303.
    const int need = r.left() + QFontMetrics(list_->font()).horizontalAdvance(text) + 2 * EDGE;
    if (out.right() + 1 < need)
        out.setRight(need - 1);
    *rect = out;
    return true;
}

void CDoEditorTipWnd::ShowTip(int item)
{
    if (!list_ || item < 0 || item >= list_->count()) {
        HideTip();
        return;
    }
    const QPoint cursor = QCursor::pos();
    // Both item_ and cursor_ survive HideTip, which is what lets this test recognise a tip that
    // was hidden while the mouse stood still.
    if (item == item_ && cursor == cursor_) {
        // Nothing moved: a tip hidden by a key or its timer stays hidden
        // until the mouse moves again.
        update();
        return;
    }
    cursor_ = cursor;
    StopTimers();
    QRect r;
    if (!CalcTipRect(item, &r))
        return;
    itemRect_ = VisibleItemRect(item);
    // CalcTipRect only ever widens the item's rectangle, so an unchanged rectangle means the text
    // fits. The comparison has to come before the rectangle is grown vertically below, or the two
    // would always differ.
    if (r.isEmpty() || r == itemRect_) {
        // The text fits: no tip.
        HideTip();
        return;
    }
    r.adjust(0, -2, 0, 2);
    if (item_ != item) {
        item_ = item;
        update();
    }
    setGeometry(r);
    show();
    raise();
    // Both timers restart on each successful show, so the hiding delay counts from the last mouse
    // movement over the item, not from the first appearance.
    hide_->start(HIDE_AFTER_MS);
    watch_->start(WATCH_EVERY_MS);
}

// Leaves item_ and cursor_ as they are, since ShowTip compares against them.
void CDoEditorTipWnd::HideTip()
{
    if (!isVisible())
        return;
    StopTimers();
    hide();
}

void CDoEditorTipWnd::OnTimer(int id)
{
    if (id == hideId_) {
        HideTip();
    } else if (id == watchId_) {
        // The watch covers the cursor leaving the list altogether, when no further mouse moves
        // arrive to report it.
        if (!list_ || list_->ItemFromPoint(list_->viewport()->mapFromGlobal(QCursor::pos())) < 0)
            HideTip();
    }
}

namespace {

// A null list or a row that no longer exists counts as not selected, so the colour functions can
// be called before any item has been shown.
bool item_selected(const QListWidget *list, int item)
{
    const QListWidgetItem *it = list ? list->item(item) : nullptr;
    return it && it->isSelected();
}

} // namespace

QColor CDoEditorTipWnd::TextColor() const
{
    const QPalette &pal = list_ ? list_->palette() : palette();
    return item_selected(list_, item_) ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ToolTipText);
}

QColor CDoEditorTipWnd::BackColor() const
{
    const QPalette &pal = list_ ? list_->palette() : palette();
    return item_selected(list_, item_) ? pal.color(QPalette::Highlight) : pal.color(QPalette::ToolTipBase);
}

void CDoEditorTipWnd::DrawOwnerDraw(QPainter *p, const QRect &r)
{
    // The list's own drawing of the item, with its selected and focus states.
    QListWidgetItem *it = list_->item(item_);
    if (!it)
        return;
    QStyleOptionViewItem opt;
    // initFrom fills in the rectangle and state of the whole list widget, so the item's own values
    // must be assigned after it.
    opt.initFrom(list_);
    opt.rect = r;
    opt.font = list_->font();
    opt.state = QStyle::State_Enabled;
    if (it->isSelected())
        opt.state |= QStyle::State_Selected;
    if (list_->currentItem() == it && list_->hasFocus())
        opt.state |= QStyle::State_HasFocus;
    list_->itemDelegate()->paint(p, opt, list_->model()->index(item_, 0));
}

void CDoEditorTipWnd::DrawText(QPainter *p, const QRect &r)
{
    QListWidgetItem *it = list_->item(item_);
    if (!it)
        return;
    p->fillRect(r, BackColor());
    p->setFont(list_->font());
    p->setPen(TextColor());
    // One line, centred both ways, tabs expanded, no mnemonic underlines.
    p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextExpandTabs, it->text());
}

void CDoEditorTipWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    // The frame: the background with a focus rectangle round it.
    p.fillRect(all, BackColor());
    QStyleOptionFocusRect fr;
    fr.initFrom(this);
    fr.rect = all;
    fr.backgroundColor = BackColor();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    // The list may have lost items since the tip was placed, so the index is tested again; the
    // frame is then painted without text.
    if (!list_ || item_ < 0 || item_ >= list_->count())
        return;
    // One pixel is kept free on each side so that the item's background does not cover the focus
    // rectangle.
    const QRect inner = all.adjusted(1, 1, -1, -1);
    if (IsOwnerDraw())
        DrawOwnerDraw(&p, inner);
    else
        DrawText(&p, inner);
}

// ---- The list -------------------------------------------------------------

CDoEditorTipListBox::CDoEditorTipListBox(QWidget *parent) : QListWidget(parent)
{
    // Created without a parent because it is a top-level window, so the list's destructor has to
    // delete it.
    tip_ = new CDoEditorTipWnd;
    setMouseTracking(true);
    // Without tracking, Qt delivers mouse moves only while a button is held, and hovering would
    // show no tip.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Two filters are needed: mouse events arrive at the viewport, while key presses go to the
    // list itself.
    viewport()->installEventFilter(this);
    installEventFilter(this);
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        // A click reports when the button is released.
        if (!pressing_)
            emit SelChange(false);
    });
}

CDoEditorTipListBox::~CDoEditorTipListBox() { delete tip_; }

int CDoEditorTipListBox::ItemFromPoint(const QPoint &pos) const
{
    const QModelIndex i = indexAt(pos);
    if (!i.isValid())
        return -1;
    // indexAt alone is not relied on; the point must also lie inside the item's own rectangle.
    if (!visualRect(i).contains(pos))
        return -1;
    return i.row();
}

void CDoEditorTipListBox::MouseMoved(const QPoint &pos)
{
    tip_->Create(this);
    const int item = ItemFromPoint(pos);
    // Empty space does not hide the tip here; the watch timer does that.
    if (item < 0)
        return;
    tip_->ShowTip(item);
}

bool CDoEditorTipListBox::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
        tip_->HideTip();
        break;
    case QEvent::MouseMove:
        if (o == viewport())
            MouseMoved(static_cast<QMouseEvent *>(e)->position().toPoint());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (o == viewport() && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            // The filter sees the press before the list handles it, so this is still the row
            // selected before the click. Setting pressing_ now also holds back the
            // SelChange(false) that the row change would otherwise emit.
            pressSel_ = currentRow();
            pressing_ = true;
            MouseMoved(static_cast<QMouseEvent *>(e)->position().toPoint());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (o == viewport() && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && pressing_) {
            // By now the press has moved the selection. Clicking row 5 while row 2 was current
            // gives 2 and 5; clicking row 2 again gives 2 and 2.
            releaseSel_ = currentRow();
            pressing_ = false;
            emit SelChange(true);
        }
        break;
    default:
        break;
    }
    // Events are only observed, never swallowed here, so the list keeps its normal mouse and
    // keyboard behaviour.
    return QListWidget::eventFilter(o, e);
}
