// The Review pane: the command lines run since the program started, newest
// last, with each line's number and return code, read row by row from the
// kernel-side ReviewModel that the pane creates and keeps (the view holds
// no copy of the history). The user filters, sorts, reruns, copies,
// deletes and saves lines; failed lines are drawn red.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>

#include "ui/panes/filtered_list_pane.h"
#include "ui/panes/list_table_model.h"

struct ReviewModel;
class CPrefManager;
class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QTreeView;

// The pane's columns.
enum { REVIEW_COL_NUM, REVIEW_COL_COMMAND, REVIEW_COL_RC, REVIEW_COLS };

// A command text of this many bytes or more is shown cut.
constexpr size_t REVIEW_CUT_AT = 5300;
constexpr size_t REVIEW_CUT_KEEP = 5295;

// The text a Review cell shows for a command: whole below 5,300 bytes,
// else its first 5,295 bytes (fewer when that would split a character)
// followed by "...".
std::string review_cell_text(const char *text);

// The table the view reads: each cell asks the kernel-side model.
class ReviewTableModel : public ListTableModel {
    Q_OBJECT
public:
    explicit ReviewTableModel(QObject *parent);
    void attach(ReviewModel *m) { model_ = m; }
    ReviewModel *source() const { return model_; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

protected:
    int source_rows() const override;
    // A dragged row: its command followed by CR LF.
    QString drag_row(int row) const override;

private:
    ReviewModel *model_ = nullptr;
};

class CReviewView : public FilteredListPane {
    Q_OBJECT
public:
    explicit CReviewView(QWidget *parent);
    ~CReviewView() override;

    ReviewModel *model() const { return model_; }

    // Re-reads the model after the kernel added a line, stored a return
    // code or changed the limit; keeps a selection the user made and
    // follows the end of the list when it was in view.
    void RefreshRows();
    void LoadPrefs(CPrefManager *pm);
    void SavePrefs(CPrefManager *pm);
    void SetFontSize(int points);

    // The filter text given the model (with the match options in force).
    void ApplyFilter(const QString &text) override;
    void ReapplyFilter();
    void ToggleHideErrors();

    // Sorting by columns, the main column first; an empty list turns
    // sorting off.
    void SortBy(const std::vector<std::pair<int, bool>> &columns);

    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int> &rows);
    void CopySelected(bool cut);
    void DeleteSelected();
    void ClearAll();
    void SelectAll();
    void DoSelected();
    void SendSelectedToDoEditor();
    // The save commands ask for a file; the *To forms write to path.
    void SaveAll();
    void SaveSelected();
    int SaveAllTo(const QString &path);
    int SaveSelectedTo(const QString &path);
    void ChooseFont();
    void RestoreColumnDefaults();

    // What a typed character, a click and a double click on a row do.
    void OnReportChar(int ch, bool ctrl);
    void OnRowClicked(int row, bool shift_or_ctrl);
    void OnRowDoubleClicked(int row);

    // The drag text: each selected command followed by CR LF.
    QString DragText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildToolbar();
    void OnHeaderClicked(int section);
    void ContextMenu(const QPoint &at);
    QString SelectedTexts(const char *sep) const;
    std::string RowsText(const std::vector<int> &rows) const;
    int WriteRows(const QString &path, const std::vector<int> &rows);
    QString AskSaveFile();
    void PushLines(const std::vector<int> &rows);

    QAction *hide_errors_button_ = nullptr;
    ReviewTableModel *table_ = nullptr;
    ReviewModel *model_ = nullptr;
    int hide_errors_ = 0;
    std::vector<std::pair<int, bool>> sort_columns_;   // main column first
    bool has_default_font_ = false;
};
