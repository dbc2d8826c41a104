// The Properties pane: the properties of the variables selected in a
// variable list and of the dataset in memory, in a two-column tree
// (caption, value) whose value cells are edited through delegates. An edit
// becomes a command line handed to the kernel like a typed one (echoed and
// recorded in the Review); the pane never changes the dataset itself, and
// the refresh after the command fills it again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

struct VarPaneModel;
class CPrefManager;
class QAction;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;

// The items of the grid.
enum prop_item_id : int {
    PROP_VARIABLES = 1,   // category
    PROP_VAR_NAME, PROP_VAR_LABEL, PROP_VAR_TYPE, PROP_VAR_FORMAT, PROP_VAR_VALLAB, PROP_VAR_NOTES,
    PROP_DATA,            // category
    PROP_DATA_FILENAME, PROP_DATA_FULLPATH, PROP_DATA_LABEL, PROP_DATA_NOTES, PROP_DATA_VARS,
    PROP_DATA_OBS, PROP_DATA_SIZE, PROP_DATA_MEMORY, PROP_DATA_SORTEDBY,
};
// Note rows: a variable's note i is 1000 + i, its add row 10999; the
// dataset's are 11000 + i and 20999.
constexpr int PROP_VAR_NOTE_BASE = 1000, PROP_VAR_NOTE_ADD = 10999;
constexpr int PROP_DATA_NOTE_BASE = 11000, PROP_DATA_NOTE_ADD = 20999;

// The value "<None>" of the Value label list: no value labels.
extern const char PROP_NONE[];
extern const char PROP_DIFFERENT[];   // "<different values>"

class CDataPropertyPane : public QWidget {
    Q_OBJECT
public:
    explicit CDataPropertyPane(QWidget *parent);
    ~CDataPropertyPane() override;

    // The main frame's pane gets the lock and previous/next buttons; it
    // starts locked.
    void EnableToolbar();
    QTreeView *grid() const { return grid_; }
    QStandardItemModel *items() const { return items_; }
    // The value cell of an item, and of a note row by its id.
    QStandardItem *value_item(int id) const;
    QStandardItem *note_item(int id) const;
    // The ids of the note rows under a Notes item, in order.
    std::vector<int> note_ids(int notes_id) const;
    bool read_only(int id) const;
    QStringList choices(int id) const;

    // Fills the Variables category: with a model, selection holds its row
    // indices; without one, variable numbers (1-based).
    void FillVariables(VarPaneModel *model, const int32_t *selection, int count);
    void Refresh();
    void Reload(bool read_only);
    void LoadState(CPrefManager *pm);
    void SaveState(CPrefManager *pm);
    bool IsEditing() const;
    bool Locked() const { return lock_ != 0; }
    void ToggleLock();

    // What the grid reports: an item's value changed by the user, and its
    // "..." button pressed. Each returns the notification's result.
    int OnValueChanged(int id, const QString &text);
    int OnButton(int id);
    void OpenFormatDialog();
    void OpenNotesDialog(const std::string &owner, int index);

    // Previous and next variable (the main frame's pane moves the
    // Variables pane's focus); empty here.
    virtual void OnPrevVariable() {}
    virtual void OnNextVariable() {}
    // Whether the previous and next buttons can move now; always here.
    virtual bool PrevVariableEnabled() const { return true; }
    virtual bool NextVariableEnabled() const { return true; }
    // The two buttons enabled as those say, after every fill of the
    // variables (the list's focus has moved by then).
    void UpdateVariableButtons();
    void QueueVariableButtons();

    QString DisplayText(int id) const;
    // The divider between the captions and the values, in percent of the
    // grid's width.
    int Divider() const { return divider_; }

protected:
    // The divider keeps its share of the width as the grid is resized.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Build();
    void ApplyDivider();
    void FillNotes(int notes_id, const std::string &owner, bool allow_add);
    void SetValue(int id, const QString &text);
    void SetReadOnly(int id, bool on);
    void SetChoices(int id, const QStringList &list);
    void RemoveNotes(int notes_id);
    std::string Name(int k) const;
    std::string VarList(bool compact) const;
    void Submit(const std::string &command);
    void OnItemChanged(QStandardItem *item);

    QToolBar *toolbar_ = nullptr;
    QAction *lock_action_ = nullptr;
    QAction *prev_action_ = nullptr, *next_action_ = nullptr;
    QTreeView *grid_ = nullptr;
    QStandardItemModel *items_ = nullptr;
    VarPaneModel *model_ = nullptr;
    std::vector<int32_t> selection_;
    bool read_only_ = false;
    bool has_string_ = false, has_numeric_ = false;
    std::string kept_name_, kept_label_, kept_type_, kept_format_, kept_vallab_;
    int lock_ = 0;
    bool has_toolbar_ = false;
    bool filling_ = false;
    int divider_ = 50;
    bool dividing_ = false;   // the pane itself moves the divider
};
