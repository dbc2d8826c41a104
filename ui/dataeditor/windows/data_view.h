// The Data Editor's view: the widget a Data Editor window takes as its
// central widget. It keeps the grid's outer window filling the space above
// its find bar, passes the keyboard focus on to the grid, hosts the find
// bar (close, the find box, options, previous, next, a busy indicator,
// cancel and a status label) and carries the Print and Print Preview
// commands.
#pragma once
#include <QLineEdit>
#include <QWidget>

struct DataDocument;
struct DataGrid;
class GridFrameWidget;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QTimer;
class QToolButton;
class CDataView;

// The view's command identifiers.
enum : int {
    DATAVIEW_CMD_CONTAINS = 33166,
    DATAVIEW_CMD_MATCHES = 33167,
    DATAVIEW_CMD_IGNORE_DIACRITIC = 33168,
    DATAVIEW_CMD_MATCH_CASE = 33169,
    DATAVIEW_CMD_CLOSE = 33240,
    DATAVIEW_CMD_FIND_BOX = 33242,
    DATAVIEW_CMD_PREVIOUS = 33243,
    DATAVIEW_CMD_NEXT = 33244,
    DATAVIEW_CMD_CANCEL = 33245,
    DATAVIEW_CMD_BUSY = 33246,
    DATAVIEW_CMD_STATUS = 33247,
    DATAVIEW_CMD_OPTIONS = 40007,
    DATAVIEW_CMD_PRINT = 57607,
    DATAVIEW_CMD_PREVIEW = 33407,
};

// How the view prints (the Data Editor's printing provides it; without it
// the commands do nothing).
extern void (*dataed_view_print)(CDataView *view, bool preview);

// The find box: Enter finds (backwards with Shift), Escape closes the bar.
class DeFindEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DeFindEdit(QWidget *parent = nullptr);
    // The key hook: true when the key was consumed.
    bool keyHook(QKeyEvent *e);

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class CDataView : public QWidget {
    Q_OBJECT
public:
    explicit CDataView(DataDocument *doc, QWidget *parent = nullptr);
    ~CDataView() override;
    DataDocument *document() const { return doc_; }
    // The document has a grid that is not in creation.
    bool gridReady() const;
    DataGrid *grid() const;
    // The grid's outer window, made with the view as its parent once the
    // document has a grid (null before).
    GridFrameWidget *gridWindow() const { return grid_window_; }
    GridFrameWidget *attachGrid();
    QToolBar *findBar() const { return bar_; }
    DeFindEdit *findBox() const { return box_; }
    QLabel *statusLabel() const { return status_; }
    QToolButton *cancelButton() const { return cancel_; }
    QProgressBar *busyIndicator() const { return busy_; }
    // The bar's items of the status label, the Cancel button and the busy
    // indicator (a bar's widget shows and hides through its item).
    QAction *statusItem() const { return status_item_; }
    QAction *cancelItem() const { return cancel_item_; }
    QAction *busyItem() const { return busy_item_; }
    QMenu *optionsMenu() const { return options_; }
    QAction *printAction() const { return print_; }
    QAction *previewAction() const { return preview_; }
    int lastDirection() const { return last_direction_; }
    // A command of the view by identifier.
    void command(int id);
    // The idle update: the search status, the options' marks, the print
    // commands' states.
    void updateCommands();
    // The document's Find: the bar shown, laid out, the focus in the box.
    void showFind();
    // The document's Find Next / Find Previous: the bar shown and a search.
    void showFindAndSearch(int forward);
    // The find bar's option items filled into a popup (its four items).
    void fillOptions(QMenu *menu);
    // Lays the find bar and the grid window out in the view.
    void layoutChildren();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void find(int forward);
    DataDocument *doc_;
    GridFrameWidget *grid_window_ = nullptr;
    QToolBar *bar_ = nullptr;
    DeFindEdit *box_ = nullptr;
    QLabel *find_label_ = nullptr;
    QToolButton *options_button_ = nullptr;
    QMenu *options_ = nullptr;
    QProgressBar *busy_ = nullptr;
    QToolButton *cancel_ = nullptr;
    QLabel *status_ = nullptr;
    QAction *status_item_ = nullptr, *cancel_item_ = nullptr, *busy_item_ = nullptr;
    QAction *print_ = nullptr;
    QAction *preview_ = nullptr;
    QTimer *idle_ = nullptr;
    int last_direction_ = 1;
};

// The Data Editor window's active view, or null (the open Data Editor is
// found by gui_find_data_editor; its central widget is the view).
CDataView *dataed_active_view();
