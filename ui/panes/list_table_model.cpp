// The report table over a kernel-side list model.
#include "ui/panes/list_table_model.h"

#include <algorithm>
#include <vector>

#include <QMimeData>

// Answers the view's questions about a flat table from counts held here, so laying out a long list
// does not ask the kernel-side model again and again. A subclass supplies the live row count and
// the drag text of a row. reset_rows copies that count into rows_ and has to run after the source
// changes, because index, rowCount and mimeData go by the copy. Between such a change and the
// reset the two counts can differ, which is why row_readable tests a row against both.
ListTableModel::ListTableModel(QObject *parent, int columns) : QAbstractTableModel(parent), columns_(columns) {}

void ListTableModel::reset_rows()
{
    // The same number of rows is only redrawn: a reset would have the view
    // lay out every row again.
    const int n = source_rows();
    // An empty table takes the reset path even when it was empty before, since index(n - 1, ...)
    // names no cell for n = 0.
    if (n == rows_ && n > 0) {
        emit dataChanged(index(0, 0), index(n - 1, columns_ - 1));
        return;
    }
    beginResetModel();
    rows_ = n;
    endResetModel();
}

int ListTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }
int ListTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns_; }

QModelIndex ListTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return QModelIndex();
    return createIndex(row, column);
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::ItemIsDragEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
}

bool ListTableModel::row_readable(const QModelIndex &index) const
{
    return index.isValid() && index.row() < rows_ && index.row() < source_rows();
}

QStringList ListTableModel::mimeTypes() const
{
    QStringList types{QStringLiteral("text/plain")};
    if (!private_format_.isEmpty()) types << private_format_;
    return types;
}

QMimeData *ListTableModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid() && i.row() < rows_)
            rows.push_back(i.row());
    // A selection of whole rows brings one index per cell in the order of selection, so rows 5, 5,
    // 2, 2 have to become 2, 5 before any text is collected.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    for (int r : rows)
        text += drag_row(r);
    auto *data = new QMimeData;
    data->setText(text);
    if (!private_format_.isEmpty()) {
        QByteArray positions;
        for (int r : rows) positions += QByteArray::number(r) + ' ';
        data->setData(private_format_, positions);
    }
    return data;
}
