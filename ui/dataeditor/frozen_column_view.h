// A table whose first column stays in place while the other columns scroll
// sideways under it (the Excel import preview's sheet-row numbers): a second
// view over the same model and selection shows that column alone, laid over
// the first column's place and scrolled up and down with the table.
#pragma once
#include <QTableView>

class FrozenColumnTableView : public QTableView {
public:
    explicit FrozenColumnTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The view that shows the first column.
    QTableView *frozenView() const { return frozen_; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    // The first column's place over the viewport.
    void place();
    // Only the first column shown, as wide and with rows as high as the
    // table's.
    void follow();

    QTableView *frozen_;
};
