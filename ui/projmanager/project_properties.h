// The project properties pane (docking pane 60038): for the node selected
// in the project tree its name (editable: renames the node), type,
// location (relative or absolute, switchable for files), relative path
// (with a button that relinks the file) and full path.
#pragma once
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct CProjectHandle;

// Notification codes of the grid.
enum : int { PROJ_GRID_VALUE_CHANGED = 3, PROJ_GRID_BUTTON = 5 };
// In-place button ids.
enum : int { PROJ_BUTTON_RELINK = 100, PROJ_BUTTON_LOCATION = 101 };

class CProjPropertiesPane : public QWidget {
    Q_OBJECT
public:
    explicit CProjPropertiesPane(QWidget *parent = nullptr);
    ~CProjPropertiesPane() override;

    CProjectHandle *project = nullptr;   // kept, owned by the project manager
    int node = -1;

    void SetItem(int node, CProjectHandle *project, const QString &name, const QString &type,
                 const QString &fullPath, const QString &relPath, int locationState, int isFile);
    void SetLocationEditable(bool editable);
    void Clear();
    // A notification of the grid: code 3 with the item whose value the user
    // changed (and the value), code 5 with the item and the button id.
    int OnGridNotify(int code, QTreeWidgetItem *item, const QString &value = QString(), int buttonId = 0);

    QTreeWidget *grid() const { return grid_; }
    QTreeWidgetItem *categoryItem = nullptr;
    QTreeWidgetItem *nameItem = nullptr;
    QTreeWidgetItem *typeItem = nullptr;
    QTreeWidgetItem *locationItem = nullptr;
    QTreeWidgetItem *relPathItem = nullptr;
    QTreeWidgetItem *fullPathItem = nullptr;
    QLineEdit *nameEdit() const { return name_; }
    QComboBox *locationBox() const { return location_; }
    QToolButton *relinkButton() const { return relink_; }
    // The text an item shows.
    QString Value(QTreeWidgetItem *item) const;
    bool LocationEditable() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetValue(QTreeWidgetItem *item, const QString &text);
    QTreeWidget *grid_ = nullptr;
    QLineEdit *name_ = nullptr;
    QComboBox *location_ = nullptr;
    QToolButton *relink_ = nullptr;
    bool filling_ = false;
};
