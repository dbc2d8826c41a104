// The table a pane's report view reads over a kernel-side list model: the
// row count taken from the model's visible rows, redrawn in place when the
// count stays, and rows dragged out as plain text.
#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

class QMimeData;

class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ListTableModel(QObject *parent, int columns);
    // Starts a new row count after the kernel-side model changed.
    void reset_rows();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The view asks for an index and the flags of every row each time it
    // lays the list out, so both answer from the counts held here.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    // A row's cells: selectable, enabled, draggable, never with children.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // The dragged rows' texts (drag_row of each), top to bottom; with a
    // private format set, also the rows' positions under that format (the
    // positions as decimal numbers, each followed by a blank).
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    void set_private_format(const QString &format) { private_format_ = format; }
    const QString &private_format() const { return private_format_; }

protected:
    // The rows the kernel-side model shows now (0 when there is none).
    virtual int source_rows() const = 0;
    // What a dragged row puts into the text (empty when there is no model).
    virtual QString drag_row(int row) const = 0;
    // Whether index names a row that is counted and still in the model.
    bool row_readable(const QModelIndex &index) const;

    int rows_ = 0;

private:
    int columns_;
    QString private_format_;
};
