// The old graph preferences sheet (the oldgprefs command): four pages,
// Graph Window, Printer, Clipboard and Schemes, over the screen, printer
// and clipboard settings records and the six legacy colour schemes. Its
// texts are fixed English ones. Edits act on the settings in memory at
// once; Cancel puts back the copies taken when it opened; nothing is
// written to the settings file here. Controls carry the object names
// "c<id>" of their ids; the pages are "Ogscrnpref", "Ogprnpref",
// "Ogwmfpref" and "Ogschemes".
#pragma once
#include <QDialog>

#include "include/korva/host/graph_prefs.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class OldGraphPrefsSheet : public QDialog {
public:
    OldGraphPrefsSheet(QWidget *parent, bool with_apply);
    QTabWidget *pages() const { return pages_; }
    void done(int r) override;
    // The Schemes page's scheme (kept between openings of the sheet).
    static int current_scheme();
    // Shows scheme k on the Schemes page, as choosing it in its list does.
    void show_scheme(int k);
    // Sets the colour of entry e (0 the background, 1 to 9 the pens) of the
    // current scheme, as the colour dialog's OK does.
    void set_entry_colour(int e, const QColor &c);

private:
    QWidget *screen_page();
    QWidget *output_page(bool printer);
    QWidget *schemes_page();
    void changed();
    void paint_swatch(int e);

    gr_prefs_copy copy_;
    QTabWidget *pages_;
    QDialogButtonBox *buttons_;
    QComboBox *scheme_list_ = nullptr;
    QComboBox *thick_[GR_PENS - 1] = {};
    QLineEdit *mags_[GR_SYMMAGS] = {};
    QPushButton *colour_buttons_[GR_PENS] = {};
    QLabel *swatches_[GR_PENS] = {};
};

// Shows the sheet modally over the main window.
void oldgprefs_sheet_show();
// Makes the oldgprefs command show it.
void oldgprefs_install();
