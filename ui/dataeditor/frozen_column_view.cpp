// The table with a frozen first column.
#include "ui/dataeditor/frozen_column_view.h"

#include <QHeaderView>
#include <QScrollBar>

// Keeps the first column in place by laying a second table view over it, with the same model and
// selection but only column 0 showing. Signals tie the two vertical scroll bars, the width of
// column 0 and the row heights together. follow() copies the table's look and hides the other
// columns whenever the model is set, reset or restructured; place() then fits the overlay to the
// table's geometry, and runs again on resizes and geometry updates.
FrozenColumnTableView::FrozenColumnTableView(QWidget *parent) : QTableView(parent), frozen_(new QTableView(this))
{
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both are children of this table, and the viewport must lie below the overlay or it would
    // cover the frozen column.
    viewport()->stackUnder(frozen_);
    // Up and down together; the first column's width and the rows' height
    // follow the table's.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The two connections form a circle that stops by itself, since setting a scroll bar to the
    // value it already has emits nothing.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column == 0) {
            frozen_->setColumnWidth(0, size);
            place();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
}

void FrozenColumnTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Must follow both setModel calls, because each gives its view a new selection model. Sharing
    // the table's one makes a selection show across the frozen edge.
    frozen_->setSelectionModel(selectionModel());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnTableView::follow);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnTableView::follow);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumnTableView::follow);
    }
    // Setting a model emits none of the signals above, so the first layout is done directly.
    follow();
}

void FrozenColumnTableView::follow()
{
    QAbstractItemModel *m = model();
    const int columns = m ? m->columnCount() : 0;
    // Column 0 is skipped here and shown explicitly below; columns that arrive later are hidden by
    // the next call.
    for (int c = 1; c < columns; ++c)
        frozen_->setColumnHidden(c, true);
    frozen_->setColumnHidden(0, false);
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setShowGrid(showGrid());
    frozen_->setFont(font());
    frozen_->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    if (columns > 0)
        frozen_->setColumnWidth(0, columnWidth(0));
    // Without a model or columns there is nothing to freeze, and the overlay would be an empty
    // box.
    frozen_->setVisible(columns > 0);
    place();
}

void FrozenColumnTableView::place()
{
    const int header = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    // Starts right of the row header, if shown, and inside the frame. The height adds the column
    // header to the viewport because the overlay has a header of its own.
    frozen_->setGeometry(header + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FrozenColumnTableView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // Runs after the base class, which settles the viewport's size first.
    place();
}

void FrozenColumnTableView::updateGeometries()
{
    QTableView::updateGeometries();
    if (frozen_)
        place();
}

QModelIndex FrozenColumnTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell moved to under the frozen column is scrolled out from it.
    if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        const int to = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(to);
    }
    return current;
}

void FrozenColumnTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The first column is always in view: only the others scroll to a cell.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}
