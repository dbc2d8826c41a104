// Where a user finds a variable's row in the Variables pane.
#pragma once
#include <QAbstractItemModel>
#include <QPoint>
#include <QString>
#include <QTreeView>

#include "ui/panes/var_pane.h"

// The centre of the cell in the given column of the row whose name is
// name, in the pane's viewport; (-1, -1) while the pane lists no such row.
inline QPoint var_pane_cell(CVariableView *pane, const QString &name, int column)
{
    QTreeView *report = pane->report();
    QAbstractItemModel *m = report->model();
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, VAR_COL_NAME).data().toString() == name)
            return report->visualRect(m->index(row, column)).center();
    return QPoint(-1, -1);
}
