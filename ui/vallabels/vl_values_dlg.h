// The value-label set editor: one set's values and texts in a list that
// the user edits row by row; OK builds one label define command for the
// whole set (with replace when it rewrites a set) and types it into the
// kernel. Create mode makes a set under a name the user types; edit mode
// rewrites the set it was given. Nothing reaches the kernel before OK.
#pragma once
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

enum : int { VLV_CREATE = 0, VLV_EDIT = 1 };

// The list's columns and a row's kind (column 0's item data): 1 a row that
// goes into the command, 0 the new row being typed (at most one).
enum : int { VLV_COL_VALUE = 0, VLV_COL_LABEL = 1 };

class CVLabelValuesDlg : public QDialog {
    Q_OBJECT
public:
    CVLabelValuesDlg(int mode, QWidget *owner);

    void SetLabelName(const std::string &name);

    QTreeWidget *List() const { return list_; }
    QLineEdit *NameBox() const { return name_; }
    QLineEdit *ValueBox() const { return value_; }
    QPlainTextEdit *TextBox() const { return text_; }
    QPushButton *NewButton() const { return new_; }
    QPushButton *DeleteButton() const { return delete_; }
    QPushButton *AddButton() const { return add_; }
    const QString &NameHint() const { return hint_; }

    // The rows as the command writes them: value and text of every row of
    // kind 1, in the order the rows were added.
    std::vector<std::pair<std::string, std::string>> CommittedRows() const;
    // The committed row whose value text is exactly value, or null.
    QTreeWidgetItem *FindValueRow(const QString &value) const;

    void OnNew();
    void OnAdd();
    void OnDelete();
    // Sorts by a column as a header click does.
    void SortBy(int column, Qt::SortOrder order);

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FillList();
    void LoadSelection();
    void UpdateAddButton();
    bool AskApplyPending(QTreeWidgetItem *row);
    bool ApplyEdit(QTreeWidgetItem *row);
    QTreeWidgetItem *SelectedRow() const;
    QTreeWidgetItem *AddRow(const QString &value, const QString &text, int kind);
    void SetBoxesEnabled(bool on);
    void FocusValueBox();
    void FocusNameBox();

    int mode_ = VLV_CREATE;
    std::string label_name_;
    QString hint_;
    QString stored_value_, stored_text_;
    bool last_applied_new_ = false;
    QTreeWidgetItem *loaded_ = nullptr;   // the row whose texts the boxes hold
    int next_order_ = 0;
    bool loading_ = false;
    bool started_ = false, bracketed_ = false;

    QLineEdit *name_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QLabel *value_caption_ = nullptr, *text_caption_ = nullptr;
    QLineEdit *value_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QPushButton *new_ = nullptr, *delete_ = nullptr, *add_ = nullptr, *ok_ = nullptr, *cancel_ = nullptr;
    // The last sort chosen (-1: the rows in the order they were added).
    int sorted_column_ = -1;
    Qt::SortOrder sorted_order_ = Qt::AscendingOrder;
};
