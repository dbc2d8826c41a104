// The Graph Preferences dialog: three pages (General, Printer, Clipboard)
// that set the scheme of new graphs, the graph font, whether new graphs
// open as tabs, and how graphs are printed and copied. Every change acts on
// the settings in memory at once; Cancel puts back the copy taken when the
// dialog opened (the metafile kind with it), OK keeps the changes and
// writes the "set_w" values; then every open graph window is redrawn.
// Controls carry the object names "c<id>" of their ids.
#pragma once
#include <QDialog>

#include <initializer_list>
#include <string>
#include <vector>

#include "include/korva/host/graph_prefs.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The localised text of key in kind ("ui_ex", "menu").
QString graph_prefs_text(const char *kind, const char *key);

class GraphPrefsDialog : public QDialog {
public:
    // with_apply: an Apply button (there is an active graph window).
    GraphPrefsDialog(QWidget *parent, bool with_apply);
    QTabWidget *pages() const { return pages_; }
    // Cancel puts the copy back; both end in the redraw of the graphs.
    void done(int r) override;
    bool cancelled() const { return cancelled_; }

private:
    QWidget *general_page();
    QWidget *printer_page();
    QWidget *clipboard_page();
    // The page's output-colour list, on mapping.
    void add_output_colour(QGridLayout *g, int32_t *mapping);
    // A group of number fields: each row's field shows its value through
    // show and takes a typed text through read (false: ignored).
    template <class T> struct number_row {
        int edit, label;
        const char *key;
        T *value;
    };
    template <class T>
    QGroupBox *number_box(const char *title_key, int box_id, int chars, std::initializer_list<number_row<T>> rows,
                          QString (*show)(T), bool (*read)(const char *, T *));
    void changed();
    void apply();

    gr_prefs_copy copy_;
    bool cancelled_ = false;
    std::vector<std::string> scheme_files_;
    QTabWidget *pages_;
    QDialogButtonBox *buttons_;
};

// Shows the dialog modally over the active graph window, else over parent,
// and returns when it closes.
void win_graph_prefs_dialog(QWidget *parent);
// Makes the graph windows' Preferences open it.
void graph_prefs_dialog_install();
