// The list-like control widgets of dialogs: list boxes, combo boxes (an
// edit field over a list that is always shown, an edit field whose list
// drops down, a list that drops down) and trees, with the host calls that
// fill, read and select them.
#pragma once
#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QWidget>

#include <functional>

#include "include/korva/host/dlg_host.h"

class QLineEdit;

// The regular combo box: its edit field over its list, which is always
// shown.
class DialogSimpleCombo : public QWidget {
    Q_OBJECT
public:
    explicit DialogSimpleCombo(const QString &text, QWidget *parent);
    QLineEdit *edit() const { return edit_; }
    QListWidget *list() const { return list_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QLineEdit *edit_;
    QListWidget *list_;
};

// The drop-down combo box: a pick does not replace the field's text by
// itself; the text the field showed before the pick is given back, and the
// dialog code then shows the picked item its own way (append mode joins
// it to the text).
class DialogComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DialogComboBox(bool editable, QWidget *parent);
    // The field's text as the user or the dialog code last left it.
    QString shown() const { return shown_; }
    void note_shown(const QString &text) { shown_ = text; }

private:
    QString shown_;
};

// The widget of a list-like child, or null for the other kinds.
QWidget *dialog_make_list_child(const dlg_child_request *req, QWidget *parent);
// Connects a list-like widget's notifications (code to the page); false
// when the widget is of another kind.
bool dialog_connect_list_child(QWidget *widget, const std::function<void(int)> &notify);
// A combo box's text set (reported once as a change through notify) and
// read; false when the widget is no combo box.
bool dialog_list_set_text(QWidget *widget, const QString &text, const std::function<void()> &changed);
bool dialog_list_get_text(QWidget *widget, QString *out);
// The dialog code set the text of a one-line field: a drop-down combo box
// whose field it is remembers it.
void dialog_list_note_edit_text(QWidget *edit, const QString &text);
// Fills in the host's list, combo and tree calls.
void dialog_lists_install();
