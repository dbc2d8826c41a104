// The Review pane: the command lines run since the program started, newest
// last, with each line's number and return code, read row by row from the
// kernel-side ReviewModel that the pane creates and keeps (the view holds
// no copy of the history). The user filters, sorts, reruns, copies,
// deletes and saves lines; failed lines are drawn red.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QWidget>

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
class ReviewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReviewTableModel(QObject *parent);
    void attach(ReviewModel *m) { model_ = m; }
    ReviewModel *source() const { return model_; }
    // Starts a new row count after the kernel-side model changed.
    void reset_rows();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Rows dragged out of the list: their commands as text, each followed
    // by CR LF (top to bottom).
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    ReviewModel *model_ = nullptr;
    int rows_ = 0;
};

class CReviewView : public QWidget {
    Q_OBJECT
public:
    explicit CReviewView(QWidget *parent);
    ~CReviewView() override;

    ReviewModel *model() const { return model_; }
    QTreeView *report() const { return report_; }
    QLineEdit *filter_box() const { return filter_box_; }

    // Re-reads the model after the kernel added a line, stored a return
    // code or changed the limit; keeps a selection the user made and
    // follows the end of the list when it was in view.
    void RefreshRows();
    void LoadPrefs(CPrefManager *pm);
    void SavePrefs(CPrefManager *pm);
    void ShowFilterBar(bool show);
    bool FilterBarShown() const { return show_filter_bar_; }
    void SetFontSize(int points);

    // The filter text given the model (with the match options in force).
    void ApplyFilter(const QString &text);
    void ReapplyFilter();
    void SetMatchType(int type);
    void SetMatchCase(bool on);
    void SetMatchAll(bool on);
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

    // Applies what the filter box holds now, as the typing timer would.
    void FlushFilterTimer();

    // The drag text: each selected command followed by CR LF.
    QString DragText() const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildToolbar();
    void OnFilterChange();
    void OnFilterTimer();
    void OnHeaderClicked(int section);
    void ContextMenu(const QPoint &at);
    QString SelectedTexts(const char *sep) const;
    std::string RowsText(const std::vector<int> &rows) const;
    int WriteRows(const QString &path, const std::vector<int> &rows);
    QString AskSaveFile();
    void PushLines(const std::vector<int> &rows);

    QToolBar *toolbar_ = nullptr;
    QLineEdit *filter_box_ = nullptr;
    QAction *hide_errors_button_ = nullptr;
    QMenu *options_menu_ = nullptr;
    QTreeView *report_ = nullptr;
    ReviewTableModel *table_ = nullptr;
    ReviewModel *model_ = nullptr;
    QTimer *filter_timer_ = nullptr;
    int hide_errors_ = 0;
    QString last_read_filter_;
    QString filter_in_force_;
    bool show_filter_bar_ = true;
    int match_type_ = 0, match_case_ = 0, match_all_ = 0;
    std::vector<std::pair<int, bool>> sort_columns_;   // main column first
    QByteArray default_state_;
    QFont default_font_;
    bool has_default_font_ = false;
};
