// The Variables list pane and the main window's Variables pane. The rows
// live in a kernel-side VarPaneModel, which also keeps each variable's
// selected and show flags so that a selection follows the variables through
// filtering and sorting; the view reads cells through the model and holds
// no copy. The pane keeps, drops and (in the Data Editor) reorders the
// selected variables through ordinary commands.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>

#include "ui/panes/filtered_list_pane.h"
#include "ui/panes/list_table_model.h"

struct VarPaneModel;
class CDataPropertyPane;
class CPrefManager;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QTreeView;

// Column items, as the model numbers its columns.
enum { VAR_COL_SHOW, VAR_COL_PASTE, VAR_COL_NAME, VAR_COL_LABEL, VAR_COL_TYPE, VAR_COL_FORMAT,
       VAR_COL_VALLAB, VAR_COLS };

class VarTableModel : public ListTableModel {
    Q_OBJECT
public:
    explicit VarTableModel(QObject *parent);
    void attach(VarPaneModel *m) { model_ = m; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    int source_rows() const override;
    // A dragged row: a blank and the variable's name.
    QString drag_row(int row) const override;

private:
    VarPaneModel *model_ = nullptr;
};

class CVarViewBasePane : public FilteredListPane {
    Q_OBJECT
public:
    CVarViewBasePane(QWidget *parent, const char *state_section);
    ~CVarViewBasePane() override;

    VarPaneModel *model() const { return model_; }

    void LoadPrefs(CPrefManager *pm);
    void SavePrefs(CPrefManager *pm);

    // Re-applies the filter in force (sorting kept only when the model
    // has keys); Rebuild starts the list anew after the dataset changed.
    void Refresh();
    void RefreshKeepSelection();
    void Rebuild();
    void ApplyFilter(const QString &text) override;
    void ToggleColumn(int column);
    void ToggleCompactVarlist();
    // Sorting by columns, main column first (as the header clicks give
    // them); a second click on an ascending column returns to dataset order.
    void SortBy(const std::vector<std::pair<int, bool>> &columns);
    void OnHeaderClicked(int section);

    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int> &rows);
    // The selected rows' names, top to bottom, each followed by a blank.
    QString SelectedNameList() const;
    void KeepSelected();
    void DropSelected();
    void ApplyOrder();
    void CopyNames();
    void SelectAll();
    void SendNamesToCommandWindow();
    void RestoreColumnDefaults();
    void ChooseFont();
    // The list's text in the size given (the layouts' presets); not stored.
    void SetFontSize(int points);
    QString DragText() const;

    void SyncSelection();
    void RestoreSelection();
    // Runs change, which reorders or rewrites the model's rows (a drag, the
    // dataset's order back, a refresh after a command), with the selection
    // kept by variable: the variables selected and the focused one are
    // selected again wherever their rows are afterwards.
    void KeepSelectionAcross(const std::function<void()> &change);

protected:
    // Hooks of the panes built on this one.
    virtual void OnSelectionChanged() {}
    virtual void OnSortApplied() {}
    virtual void OnItemClick(int row, int column) { (void)row; (void)column; }
    virtual void OnRowDoubleClick(int row, int column) { (void)row; (void)column; }
    virtual void OnReportContextMenu(const QPoint &at) { (void)at; }
    virtual bool OnReportKeyPreview(int key) { (void)key; return false; }
    virtual void OnReportChar(int ch, bool ctrl) { (void)ch; (void)ctrl; }
    // A mouse button went down in the list (not the second press of a
    // double click, which the toolkit reports as the double click itself).
    virtual void OnReportPress() {}
    bool eventFilter(QObject *watched, QEvent *e) override;

    VarPaneModel *model_ = nullptr;   // set by the pane built on this one
    bool paste_col_ = true, show_col_ = true, label_col_ = true, type_col_ = false, format_col_ = false,
         vallab_col_ = false;
    bool offer_paste_ = true;

private:
    void BuildToolbar();
    void HeaderMenu(const QPoint &at);
    void ApplyColumnVisibility();
    void OnMousePress(int row, int column);
    void OnClick(int row, int column);

    std::string state_section_;
    VarTableModel *table_ = nullptr;
    int focused_var_ = 1;
    std::vector<int> pressed_rows_;
    bool sync_ = true;
    int marked_ = 0;   // variables marked selected in the model at the last sync
};

// The main window's Variables pane: follows the selection into the
// Properties pane, puts names into the window that last had the keyboard
// focus, sends typing to the Command window, and offers keep, drop, copy
// and font commands in its context menu.
class CVariableView : public CVarViewBasePane {
    Q_OBJECT
public:
    explicit CVariableView(QWidget *parent);
    ~CVariableView() override;

    // Fills the model from the dataset and rebuilds or refreshes (the
    // refresh after a command does this when the variables changed).
    void Reload(bool dataset_replaced);
    void PasteNames();
    bool NeedsLeadingBlank() const;
    bool NeedsTrailingBlank() const;
    void UpdateProperties();
    // Where the Properties pane is (the main frame sets it).
    void SetPropertiesPane(CDataPropertyPane *pane) { properties_ = pane; }
    // The context menu as built for the current selection (owned by the
    // caller).
    QMenu *BuildContextMenu();

    void OnReportChar(int ch, bool ctrl) override;

protected:
    void OnSelectionChanged() override;
    void OnItemClick(int row, int column) override;
    void OnRowDoubleClick(int row, int column) override;
    void OnReportContextMenu(const QPoint &at) override;
    bool OnReportKeyPreview(int key) override;
    void OnReportPress() override;

private:
    CDataPropertyPane *properties_ = nullptr;
    bool skip_click_ = false;
};

// The refresh after each command reaches these panes of the main frame:
// the Variables pane reloads and the Properties pane follows (null: none).
void gui_panes_install_refresh(CVariableView *vars, CDataPropertyPane *props);
