// The variable drop-down list of the dialogs' variable controls, and the
// control itself. One pop-up serves the whole program: a Qt::Popup frame
// holding a one-column table view over VarListModel (rows of one fixed
// height, so that neither a refill nor a scroll walks the whole list), which keeps only the variable
// numbers and reads each name in place from the dataset when a row is
// painted. Hovering highlights the row under the pointer; a click, Enter
// or Space picks it. A pick in a control that takes one name puts the name
// in the control's edit and closes the list; in a control that takes
// several it adds " name" at the edit's cursor and the list stays open.
// Clicking outside the list closes it without a pick.
//
// VarListControl is the composite control: its edit and, at its right, a
// drop-down QToolButton that opens the list under it.
#pragma once
#include <QAbstractListModel>
#include <QFrame>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLineEdit;
class QTableView;
class QToolButton;

constexpr int VARLIST_POPUP_ROWS = 10;      // rows shown unless the control asks for more
constexpr int VARLIST_BUTTON_WIDTH = 19;    // the drop-down button's width at 96 dots per inch

// The variables of the dataset, by number, in dataset order.
class VarListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Refills from the dataset: the variables whose storage type matches
    // vtype (0 any, 1 numeric, 2 string), "(e)" left out.
    void fill(int vtype);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The variable number of a row (0 outside the list).
    int32_t varnum(int row) const;

private:
    // Room for the most variables a dataset may hold, taken once; count_
    // of them are in use.
    std::vector<int32_t> entries_;
    int32_t count_ = 0;
};

class VarListControl;
class VarDropdown;

// Fills and shows the drop-down below the control (above it when it would
// reach below the screen's bottom), the control's width wide: the
// variables whose storage type matches the control's vtype, "(e)" left out;
// min(listed, 10) rows tall, or the control's list height when that is
// more, cut to whole rows, plus 2 pixels. With no variables: a beep and
// false; while the kernel runs a command: the busy box and false.
bool varlist_window_show(VarListControl *control);
// When there are variables and the list is shown: repaints it, true; else
// false.
bool varlist_window_refresh();
// When the current row lies outside the visible rows: makes it the first
// visible one, true; else false.
bool varlist_window_scroll(VarDropdown *list);
// The navigation keys (Enter and Space choose the current row when choose
// is set; Page Up, Page Down, End, Home, Up, Down move it): true when key
// is one of them.
bool varlist_window_key(VarDropdown *list, int key, bool choose);
// The list's rectangle on a screen of screen_height pixels for a field
// (screen coordinates) and a height; its height for listed rows of pitch
// pixels and the control's asked height.
QRect varlist_window_place(const QRect &field, int height, int screen_height);
int varlist_window_height(int listed, int pitch, int asked);

class VarDropdown : public QFrame {
public:
    VarDropdown();
    // Opens the list under the control (above it when it would leave the
    // screen), filled for the control's vtype. False with a beep when the
    // dataset has no variables, or after a box while the kernel is busy.
    bool open_under(VarListControl *control);
    // Picks a row as a click on it would.
    void pick(int row);
    QTableView *list() const { return list_; }
    VarListModel *model() const { return model_; }
    VarListControl *opener() const { return opener_.data(); }
    // The list record: first visible row (0-based), visible rows, current
    // row (1-based) and the row pitch in pixels.
    int first_visible() const;
    int visible_rows() const;
    int current_row() const;
    int row_pitch() const;
    void set_first_visible(int t);
    void make_current(int c);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QTableView *list_;
    VarListModel *model_;
    QPointer<VarListControl> opener_;
    friend bool varlist_window_show(VarListControl *control);
};

// The one drop-down list (made on first use).
VarDropdown *var_dropdown();

class VarListControl : public QWidget {
    Q_OBJECT
public:
    // single: the control takes one variable name; vtype as fill takes it;
    // rows: the preferred number of list rows (0: the default).
    VarListControl(QWidget *parent, bool single, int vtype = 0, int rows = 0);
    QLineEdit *edit() const { return edit_; }
    QToolButton *button() const { return button_; }
    bool single() const { return single_; }
    int vtype() const { return vtype_; }
    int rows() const { return rows_; }
    // The list height the control asks for, in pixels (0: none).
    int list_height() const { return list_height_; }
    void set_list_height(int px) { list_height_ = px; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void place_button();
    QLineEdit *edit_;
    QToolButton *button_;
    bool single_;
    int vtype_, rows_;
    int list_height_ = 0;
};
