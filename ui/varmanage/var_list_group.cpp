// The Variables Manager list's group-by box, frozen columns and group rows.
#include "ui/varmanage/var_list_group.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/shell/gui_ui_helpers.h"
#include "ui/varmanage/var_list.h"

namespace {

// Reads the dragged column number, the decimal text CVarHeaderDrag puts in the drag. Missing data,
// another format or text that is no number gives -1, which Groupable refuses, so callers need no
// check of their own.
int column_of(const QMimeData *m)
{
    if (!m || !m->hasFormat(QString::fromLatin1(VM_MIME_COLUMN)))
        return -1;
    bool ok = false;
    const int c = m->data(QString::fromLatin1(VM_MIME_COLUMN)).toInt(&ok);
    return ok ? c : -1;
}

QString header_text(const CVariableEditorView *view, int column)
{
    return view->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

}  // namespace

// --- group rows ---

void CVarGroupRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only a group row answers this role with a caption; a row without one is a variable and is
    // drawn the ordinary way.
    const QVariant caption = index.data(VM_ROLE_GROUP_CAPTION);
    if (!caption.isValid()) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    p->save();
    // Each cell draws the whole caption but keeps only its own slice. Without the clip, a cell
    // would paint text over its neighbours.
    p->setClipRect(option.rect);
    p->fillRect(option.rect, option.palette.brush(QPalette::Button));
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(option.palette.color(QPalette::ButtonText));
    // The caption starts at the same place of the viewport in every cell of
    // the row, whatever the cell and the sideways scroll.
    int width = option.rect.right();
    // With a viewport 500 wide, a cell covering x 200 to 299 still lays the text out from 4 over
    // 496 pixels and shows the part that falls within 200 to 299, so the slices of adjoining cells
    // join into one caption.
    if (const auto *v = qobject_cast<const QAbstractItemView *>(option.widget))
        width = std::max(width, v->viewport()->width());
    const QRect text(4, option.rect.top(), std::max(1, width - 4), option.rect.height());
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption.toString());
    p->setPen(option.palette.color(QPalette::Mid));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

// --- the group-by box ---

CVarGroupBox::CVarGroupBox(CVariableEditorView *view, QWidget *parent) : QFrame(parent), view_(view)
{
    setObjectName(QStringLiteral("varmanage_group_box"));
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    prompt_ = new QLabel(gui_text_ui_core("LBL_REPORT_GROUP_BY"), this);
    prompt_->setObjectName(QStringLiteral("varmanage_group_prompt"));
    prompt_->setEnabled(false);
    item_ = new QLabel(this);
    item_->setObjectName(QStringLiteral("varmanage_group_item"));
    item_->setFrameShape(QFrame::Panel);
    item_->setFrameShadow(QFrame::Raised);
    item_->setMargin(3);
    // A label starts no drag by itself; its mouse events are watched in eventFilter, which does.
    item_->installEventFilter(this);
    row->addWidget(prompt_);
    row->addWidget(item_);
    row->addStretch(1);
    // Comes last because it writes to both labels; the view must already have its model, from
    // which the grouping column is read.
    Update();
}

QString CVarGroupBox::PromptText() const { return prompt_->text(); }
// Asks for the hidden flag set by Update, not for visibility on screen, so the answer also holds
// before the window is shown.
QString CVarGroupBox::ItemText() const { return item_->isHidden() ? QString() : item_->text(); }

// Shows either the prompt or the grouped column's header, never both. The labels do not follow the
// model, so this has to run after each change of grouping.
void CVarGroupBox::Update()
{
    const int g = view_->GroupColumn();
    prompt_->setHidden(g >= 0);
    item_->setHidden(g < 0);
    item_->setText(g >= 0 ? header_text(view_, g) : QString());
}

// The "#", "Order" and name columns are refused along with foreign data, since groupable columns
// begin at the label.
bool CVarGroupBox::Accepts(const QMimeData *m) const { return CVarListModel::Groupable(column_of(m)); }

void CVarGroupBox::dragEnterEvent(QDragEnterEvent *e)
{
    if (Accepts(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CVarGroupBox::dragMoveEvent(QDragMoveEvent *e)
{
    if (Accepts(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CVarGroupBox::dropEvent(QDropEvent *e)
{
    const int c = column_of(e->mimeData());
    // Groupable is tested first so that -1 from unreadable data never reaches GroupBy, where it
    // would end the present grouping. GroupBy can still refuse, and then the drop is ignored too.
    if (!CVarListModel::Groupable(c) || !view_->GroupBy(c)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

bool CVarGroupBox::eventFilter(QObject *o, QEvent *e)
{
    // The group item dragged out of the box: dropped on the header, it ends
    // the grouping.
    if (o == item_ && e->type() == QEvent::MouseButtonPress) {
        // The press is only remembered; a drag starts once the pointer has moved far enough. With
        // a start distance of 10, a move of 4 across and 6 down is enough.
        press_ = static_cast<QMouseEvent *>(e)->position().toPoint();
        return false;
    }
    if (o == item_ && e->type() == QEvent::MouseMove) {
        auto *m = static_cast<QMouseEvent *>(e);
        if ((m->buttons() & Qt::LeftButton) &&
            (m->position().toPoint() - press_).manhattanLength() >= QApplication::startDragDistance()) {
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(VM_MIME_GROUP), QByteArray::number(view_->GroupColumn()));
            auto *drag = new QDrag(item_);
            drag->setMimeData(mime);
            drag->setPixmap(item_->grab());
            // Runs its own event loop until the drop, so a GroupBy(-1) called by the header's drop
            // handler has finished before this returns.
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

// --- dragging a header ---

CVarHeaderDrag::CVarHeaderDrag(CVariableEditorView *view, QHeaderView *header)
    : QObject(header), view_(view), header_(header)
{
    // A header view receives its mouse and drop events through its viewport, so the filter and the
    // drop flag both go there.
    header->viewport()->installEventFilter(this);
    header->viewport()->setAcceptDrops(true);
}

bool CVarHeaderDrag::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        press_ = m->position().toPoint();
        // Stays -1 for another button or a press beyond the last section, and no drag can then
        // start. The press itself goes on to the header, which still handles clicks, resizing and
        // moving.
        section_ = m->button() == Qt::LeftButton ? header_->logicalIndexAt(press_) : -1;
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        const QPoint at = m->position().toPoint();
        // Only leaving the header upwards starts this drag; sideways movement stays the header's
        // own. With a start distance of 10, y = -9 does nothing and y = -10 starts it.
        if (section_ < 0 || !(m->buttons() & Qt::LeftButton) || at.y() > -QApplication::startDragDistance())
            break;
        // The header leaves its own press: moved back where it was pressed
        // and released there without counting as a click.
        const int section = section_;
        // Cleared before the events below are sent, because they pass through this same filter,
        // and so that one press starts at most one drag.
        section_ = -1;
        const bool clickable = header_->sectionsClickable();
        // With clicking off, the release sent below cannot emit sectionClicked, which would be
        // taken as a click on the column.
        header_->setSectionsClickable(false);
        QMouseEvent back(QEvent::MouseMove, QPointF(press_), header_->viewport()->mapToGlobal(QPointF(press_)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header_->viewport(), &back);
        // The drag takes over the mouse and the header would not see the real release; without
        // this one it would stay in its pressed or moving state.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(press_), header_->viewport()->mapToGlobal(QPointF(press_)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header_->viewport(), &up);
        header_->setSectionsClickable(clickable);
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(VM_MIME_COLUMN), QByteArray::number(section));
        auto *drag = new QDrag(header_);
        drag->setMimeData(mime);
        const int x = header_->sectionViewportPosition(section);
        drag->setPixmap(header_->viewport()->grab(QRect(x, 0, header_->sectionSize(section), header_->height())));
        drag->exec(Qt::MoveAction);
        // The real move is kept from the header, whose press has already been ended.
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto *d = static_cast<QDropEvent *>(e);
        if (d->mimeData()->hasFormat(QString::fromLatin1(VM_MIME_GROUP))) {
            d->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(e);
        if (d->mimeData()->hasFormat(QString::fromLatin1(VM_MIME_GROUP))) {
            // The column number carried by the group item is not read: its format alone is enough
            // to end the grouping.
            view_->GroupBy(-1);
            d->acceptProposedAction();
            return true;
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(o, e);
}

// --- the frozen columns ---

CFrozenColumnsView::CFrozenColumnsView(CVariableEditorView *list) : QTreeView(list), list_(list)
{
    setObjectName(QStringLiteral("varmanage_frozen"));
    setModel(list->model());
    // Must follow setModel, which installs a selection model of its own. Sharing the list's makes
    // a row selected in either view selected in both.
    setSelectionModel(list->selectionModel());
    setItemDelegate(new CVarGroupRowDelegate(this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keyboard focus stays with the list.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll values are passed between the two views as they are, so both must count in the same
    // unit, rows or pixels.
    setVerticalScrollMode(list->verticalScrollMode());
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::sectionClicked, list, &CVariableEditorView::OnHeaderClicked);
    connect(h, &QHeaderView::customContextMenuRequested, list, [this, list](const QPoint &pos) {
        // The menu handler expects a point in the list's header, so the position is converted by
        // way of the screen.
        list->OnHeaderMenu(list->header()->viewport()->mapFromGlobal(header()->viewport()->mapToGlobal(pos)));
    });
    // A frozen column resized by its own header resizes the list's.
    connect(h, &QHeaderView::sectionResized, list, [this, list](int c, int, int size) {
        QHeaderView *src = list->header();
        // Sizes set by Sync, the size 0 of a column being hidden and sizes the list already has
        // are not sent back, which keeps the two headers from answering each other.
        if (!syncing_ && size > 0 && !header()->isSectionHidden(c) && src->sectionSize(c) != size)
            src->resizeSection(c, size);
    });
    // Up and down with the list.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, list->verticalScrollBar(), &QScrollBar::setValue);
    // The two-way link settles by itself, since a scroll bar emits valueChanged only when its
    // value really changes.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, verticalScrollBar(), &QScrollBar::setRange);
    // Both are children of the list; the viewport goes below so that it does not cover the frozen
    // columns.
    list->viewport()->stackUnder(this);
}

// Copies the list's column widths, order, hidden state, sort mark and scroll position, and returns
// the total width of the visible frozen columns. Widths of 20 and 120 with a hidden column between
// them give 140.
int CFrozenColumnsView::Sync(const std::vector<int> &columns)
{
    QHeaderView *src = list_->header(), *h = header();
    syncing_ = true;
    int width = 0;
    for (int c = 0; c < h->count(); ++c) {
        const bool frozen = std::find(columns.begin(), columns.end(), c) != columns.end();
        h->setSectionHidden(c, !frozen || src->isSectionHidden(c));
        if (frozen) {
            h->resizeSection(c, src->sectionSize(c));
            if (!src->isSectionHidden(c))
                width += src->sectionSize(c);
        }
    }
    // Placing from the left leaves columns already placed undisturbed: for 0, 2, 1 the second step
    // moves column 2 from place 2 to place 1, and column 1 is then already at place 2.
    for (size_t i = 0; i < columns.size(); ++i)
        h->moveSection(h->visualIndex(columns[i]), (int)i);
    h->setSortIndicator(src->sortIndicatorSection(), src->sortIndicatorOrder());
    // Equal header heights keep the rows of both views level; the size hint serves while the
    // list's header has no height yet.
    h->setFixedHeight(src->height() > 0 ? src->height() : src->sizeHint().height());
    // The range goes first, because setValue clamps to the range in force.
    verticalScrollBar()->setRange(list_->verticalScrollBar()->minimum(), list_->verticalScrollBar()->maximum());
    verticalScrollBar()->setValue(list_->verticalScrollBar()->value());
    syncing_ = false;
    viewport()->update();
    return width;
}

void CFrozenColumnsView::paintEvent(QPaintEvent *e)
{
    QTreeView::paintEvent(e);
    // A rule along the right edge parts the frozen columns from the ones
    // scrolled under them.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(viewport()->width() - 1, 0, viewport()->width() - 1, viewport()->height());
}

void CFrozenColumnsView::mousePressEvent(QMouseEvent *e)
{
    // Asked before the base class handles the press, which would change the shared selection while
    // panel edits are still unapplied. Other buttons and presses below the rows do not ask.
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid())
        list_->ConfirmBeforeSelectionChange();
    QTreeView::mousePressEvent(e);
}

void CFrozenColumnsView::contextMenuEvent(QContextMenuEvent *e)
{
    // The list's own menu, over the same row.
    QApplication::sendEvent(list_->viewport(), e);
}

void CFrozenColumnsView::keyPressEvent(QKeyEvent *e) { QApplication::sendEvent(list_, e); }

// The list does the scrolling, and its scroll bar then carries this view along.
void CFrozenColumnsView::wheelEvent(QWheelEvent *e) { QApplication::sendEvent(list_->viewport(), e); }
