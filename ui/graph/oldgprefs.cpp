// The old graph preferences sheet.
#include "ui/graph/oldgprefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "include/korva/host/graph.h"
#include "ui/services/gui_services.h"

namespace {

// The Schemes page's scheme, kept while the program runs.
int schemes_current = 0;

// The page's sixteen custom colours of the colour dialog.
QColor custom_colours[16];

// The id 1040 gives "c1040". Ids repeat between pages: 1001 is the X size on three pages and a
// colour swatch on the Schemes page, so a search by object name has to start at the page widget,
// not at the sheet.
QString id_name(int id) { return QStringLiteral("c%1").arg(id); }

// Hands back the same pointer with its own type, so a control can be made, named and stored in one
// expression. Ownership does not move here; the control gets its parent when a layout takes it.
template <class W> W *named(W *w, int id)
{
    w->setObjectName(id_name(id));
    return w;
}

// The items go in by scheme number, so a row of the list is the scheme number and the handlers
// store it as it is. A current value outside 0 to GR_SCHEMES - 1 shows row 0 and leaves the stored
// setting alone.
QComboBox *scheme_names_list(int id, int current)
{
    auto *c = named(new QComboBox, id);
    for (int k = 0; k < GR_SCHEMES; ++k) c->addItem(QString::fromStdString(host_graph_prefs_scheme(k).name));
    c->setCurrentIndex(current >= 0 && current < GR_SCHEMES ? current : 0);
    return c;
}

// The magnification fields of the Schemes page in their order (All, x, O,
// o, S, T, d, p) as indices of a scheme's magnifications (all, O, o, S, T,
// d, p, x).
constexpr int mag_field_index[GR_SYMMAGS] = {0, 7, 1, 2, 3, 4, 5, 6};
// Read in step with mag_field_index: field 1 is labelled "x:" and edits magnification 7, field 2
// is "O:" and edits magnification 1. A change of order in one table needs the same change in the
// other.
const char *const mag_field_label[GR_SYMMAGS] = {"All:", "x:", "O:", "o:", "S:", "T:", "d:", "p:"};

}  // namespace

int OldGraphPrefsSheet::current_scheme() { return schemes_current; }

// The pages write each edit straight into the live settings, so the copy for Cancel is taken
// before any page exists. changed() looks for Apply in buttons_, which is set by the time a user
// can edit anything.
OldGraphPrefsSheet::OldGraphPrefsSheet(QWidget *parent, bool with_apply) : QDialog(parent)
{
    setObjectName(QStringLiteral("OldGraphPrefsSheet"));
    setWindowTitle(QStringLiteral("Graph Preferences"));
    host_graph_prefs_take(&copy_);
    auto *lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(screen_page(), QStringLiteral("Graph Window"));
    pages_->addTab(output_page(true), QStringLiteral("Printer"));
    pages_->addTab(output_page(false), QStringLiteral("Clipboard"));
    pages_->addTab(schemes_page(), QStringLiteral("Schemes"));
    pages_->setCurrentIndex(0);
    lay->addWidget(pages_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // Without this button the sheet still works: changed() finds no Apply and does nothing. It
    // starts disabled because nothing has been edited yet.
    if (with_apply) {
        QPushButton *a = buttons_->addButton(QDialogButtonBox::Apply);
        a->setObjectName(QStringLiteral("apply"));
        a->setEnabled(false);
        // The settings are already in the records, so Apply has only to redraw. It does not take a
        // new copy_, so a later Cancel also takes back the edits that were applied.
        connect(a, &QPushButton::clicked, this, [this, a] {
            host_graph_prefs_redraw();
            a->setEnabled(false);
        });
    }
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons_);
}

// Called by the handlers after they have written a setting. button() gives null when the sheet was
// built without Apply.
void OldGraphPrefsSheet::changed()
{
    if (QPushButton *a = buttons_->button(QDialogButtonBox::Apply)) a->setEnabled(true);
}

// OK, Cancel, Escape and closing the window all end here, since QDialog::accept and reject call
// done(). The restore comes before the redraw, so that the graphs are drawn with the settings that
// remain.
void OldGraphPrefsSheet::done(int r)
{
    if (r != QDialog::Accepted) host_graph_prefs_restore(copy_);
    host_graph_prefs_redraw();
    QDialog::done(r);
}

namespace {

// The size fields of a page: enabled only while the size is not taken
// from the graph file.
struct size_fields {
    QLineEdit *x, *y;
    // Takes the state of the check box and inverts it. It is const because the toggled handlers
    // hold the struct as a const copy; the copy shares the two edits, which live as long as their
    // page.
    void enable(bool from_file) const
    {
        x->setEnabled(!from_file);
        y->setEnabled(!from_file);
    }
};

}  // namespace

// Fills the controls from the screen record first and connects handlers that write single fields
// back. Each handler fetches the record again when it runs and then calls changed().
QWidget *OldGraphPrefsSheet::screen_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Ogscrnpref"));
    auto *g = new QGridLayout(page);
    gr_screen_settings &s = host_graph_prefs_screen();
    g->addWidget(new QLabel(QStringLiteral("Scheme:")), 0, 0);
    QComboBox *schemes = scheme_names_list(1040, s.scheme);
    // activated comes only from a choice by the user, so setting the row in code does not write to
    // the record or enable Apply.
    connect(schemes, &QComboBox::activated, this, [this](int k) {
        host_graph_prefs_screen().scheme = k;
        changed();
    });
    g->addWidget(schemes, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Font:")), 1, 0);
    auto *fonts = named(new QComboBox, 1041);
    QStringList families;
    // Bitmap-only families are left out. If the stored face is not in the list, the first row is
    // shown, but the record keeps its face until the user picks another.
    for (const QString &f : QFontDatabase::families())
        if (QFontDatabase::isScalable(f)) families << f;
    families.sort(Qt::CaseInsensitive);
    fonts->addItems(families);
    if (!families.isEmpty()) fonts->setCurrentIndex(0);
    const int at = fonts->findText(QString::fromUtf8(s.faces.fontface.c_str()), Qt::MatchExactly);
    if (at >= 0) fonts->setCurrentIndex(at);
    connect(fonts, &QComboBox::activated, this, [this, fonts](int row) {
        host_graph_prefs_screen().faces.fontface = fonts->itemText(row).toUtf8().toStdString();
        changed();
    });
    g->addWidget(fonts, 1, 1);
    auto *usegph = named(new QCheckBox(QStringLiteral("Use size from graph file")), 1101);
    usegph->setChecked(s.usegphsize != 0);
    g->addWidget(usegph, 2, 0, 1, 2);
    auto *x = named(new QLineEdit(QString::fromStdString(host_graph_prefs_inches_text(s.xsize))), 1001);
    auto *y = named(new QLineEdit(QString::fromStdString(host_graph_prefs_inches_text(s.ysize))), 1002);
    x->setMaxLength(7);
    y->setMaxLength(7);
    // The box was checked before its handler is connected, so toggled has not run for the starting
    // state and the edits must be enabled or disabled here once.
    const size_fields sizes{x, y};
    sizes.enable(s.usegphsize != 0);
    connect(usegph, &QCheckBox::toggled, this, [this, sizes](bool on) {
        host_graph_prefs_screen().usegphsize = on ? 1 : 0;
        sizes.enable(on);
        changed();
    });
    // The text is read when editing ends (Return or loss of focus), not at each key. The parser
    // gets the address of the field itself, and its result decides whether the edit counts as a
    // change.
    connect(x, &QLineEdit::editingFinished, this, [this, edit = x] {
        const QString t = edit->text();
        if (host_graph_prefs_inches(t.toUtf8().constData(), &host_graph_prefs_screen().xsize)) changed();
    });
    connect(y, &QLineEdit::editingFinished, this, [this, edit = y] {
        const QString t = edit->text();
        if (host_graph_prefs_inches(t.toUtf8().constData(), &host_graph_prefs_screen().ysize)) changed();
    });
    g->addWidget(new QLabel(QStringLiteral("X size:")), 3, 0);
    g->addWidget(x, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Y size:")), 4, 0);
    g->addWidget(y, 4, 1);
    auto *thick = named(new QCheckBox(QStringLiteral("Display line thicknesses on screen")), 1102);
    thick->setChecked(s.dithick != 0);
    connect(thick, &QCheckBox::toggled, this, [this](bool on) {
        host_graph_prefs_screen().dithick = on ? 1 : 0;
        changed();
    });
    g->addWidget(thick, 5, 0, 1, 2);
    // Row 6 is empty and takes the spare height, which keeps the controls together at the top.
    g->setRowStretch(6, 1);
    return page;
}

// Serves both pages by picking the address of each shared field at the start; the code after that
// works on the pointers alone. The handlers keep these pointers, so the records must stay at the
// same addresses while the sheet is open.
QWidget *OldGraphPrefsSheet::output_page(bool printer)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(printer ? "Ogprnpref" : "Ogwmfpref"));
    auto *g = new QGridLayout(page);
    // The printer record or the clipboard record: the same fields apart
    // from margins and logo (printer) or resolution (clipboard).
    int32_t *scheme = printer ? &host_graph_prefs_printer().scheme : &host_graph_prefs_clipboard().scheme;
    uint8_t *usegphsize = printer ? &host_graph_prefs_printer().usegphsize : &host_graph_prefs_clipboard().usegphsize;
    double *xsize = printer ? &host_graph_prefs_printer().xsize : &host_graph_prefs_clipboard().xsize;
    double *ysize = printer ? &host_graph_prefs_printer().ysize : &host_graph_prefs_clipboard().ysize;
    // The order is overall, horizontal, vertical, and must match mag_labels, since one index picks
    // the value, the label, the id and the row. Index 2 is ymag with "Vertical:", id 1005 and row
    // 7.
    int32_t *mags[3] = {printer ? &host_graph_prefs_printer().mag : &host_graph_prefs_clipboard().mag,
                        printer ? &host_graph_prefs_printer().xmag : &host_graph_prefs_clipboard().xmag,
                        printer ? &host_graph_prefs_printer().ymag : &host_graph_prefs_clipboard().ymag};
    g->addWidget(new QLabel(QStringLiteral("Scheme:")), 0, 0);
    QComboBox *schemes = scheme_names_list(1040, *scheme);
    connect(schemes, &QComboBox::activated, this, [this, scheme](int k) {
        *scheme = k;
        changed();
    });
    g->addWidget(schemes, 0, 1);
    // The font list of these pages' templates stays empty.
    g->addWidget(named(new QComboBox, 1041), 1, 1);
    auto *usegph = named(new QCheckBox(QStringLiteral("Use size from graph file")), 1101);
    usegph->setChecked(*usegphsize != 0);
    g->addWidget(usegph, 2, 0, 1, 2);
    auto *x = named(new QLineEdit(QString::fromStdString(host_graph_prefs_inches_text(*xsize))), 1001);
    auto *y = named(new QLineEdit(QString::fromStdString(host_graph_prefs_inches_text(*ysize))), 1002);
    x->setMaxLength(7);
    y->setMaxLength(7);
    const size_fields sizes{x, y};
    sizes.enable(*usegphsize != 0);
    connect(usegph, &QCheckBox::toggled, this, [this, sizes, usegphsize](bool on) {
        *usegphsize = on ? 1 : 0;
        sizes.enable(on);
        changed();
    });
    connect(x, &QLineEdit::editingFinished, this, [this, xsize, edit = x] {
        const QString t = edit->text();
        if (host_graph_prefs_inches(t.toUtf8().constData(), xsize)) changed();
    });
    connect(y, &QLineEdit::editingFinished, this, [this, ysize, edit = y] {
        const QString t = edit->text();
        if (host_graph_prefs_inches(t.toUtf8().constData(), ysize)) changed();
    });
    g->addWidget(new QLabel(QStringLiteral("X size:")), 3, 0);
    g->addWidget(x, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Y size:")), 4, 0);
    g->addWidget(y, 4, 1);
    const char *mag_labels[3] = {"Overall:", "Horizontal:", "Vertical:"};
    for (int k = 0; k < 3; ++k) {
        auto *e = named(new QLineEdit(QString::number(*mags[k])), 1003 + k);
        e->setMaxLength(3);
        // The handler captures the pointer to the number and not the array, which is a local and
        // gone when the edit is used.
        int32_t *value = mags[k];
        connect(e, &QLineEdit::editingFinished, this, [this, value, edit = e] {
            const QString t = edit->text();
            if (host_graph_prefs_magnification(t.toUtf8().constData(), value)) changed();
        });
        g->addWidget(new QLabel(QString::fromLatin1(mag_labels[k])), 5 + k, 0);
        g->addWidget(e, 5 + k, 1);
    }
    // Margins and resolution use the same rows 8 and 9 and the same ids 1006 and 1007; a page gets
    // one pair or the other. The stretch row 11 lies below both layouts, as the logo box takes row
    // 10.
    if (printer) {
        double *margins[2] = {&host_graph_prefs_printer().lmargin, &host_graph_prefs_printer().tmargin};
        const char *labels[2] = {"Left margin:", "Top margin:"};
        for (int k = 0; k < 2; ++k) {
            auto *e = named(new QLineEdit(QString::fromStdString(host_graph_prefs_inches_text(*margins[k]))), 1006 + k);
            e->setMaxLength(7);
            double *value = margins[k];
            connect(e, &QLineEdit::editingFinished, this, [this, value, edit = e] {
                const QString t = edit->text();
                if (host_graph_prefs_inches(t.toUtf8().constData(), value)) changed();
            });
            g->addWidget(new QLabel(QString::fromLatin1(labels[k])), 8 + k, 0);
            g->addWidget(e, 8 + k, 1);
        }
        auto *logo = named(new QCheckBox(QStringLiteral("Print Logo")), 1102);
        logo->setChecked(host_graph_prefs_printer().prlogo != 0);
        connect(logo, &QCheckBox::toggled, this, [this](bool on) {
            host_graph_prefs_printer().prlogo = on ? 1 : 0;
            changed();
        });
        g->addWidget(logo, 10, 0, 1, 2);
    } else {
        int32_t *res[2] = {&host_graph_prefs_clipboard().resx, &host_graph_prefs_clipboard().resy};
        const char *labels[2] = {"Resolution x:", "Resolution y:"};
        for (int k = 0; k < 2; ++k) {
            auto *e = named(new QLineEdit(QString::number(*res[k])), 1006 + k);
            e->setMaxLength(4);
            int32_t *value = res[k];
            connect(e, &QLineEdit::editingFinished, this, [this, value, edit = e] {
                const QString t = edit->text();
                if (host_graph_prefs_resolution(t.toUtf8().constData(), value)) changed();
            });
            g->addWidget(new QLabel(QString::fromLatin1(labels[k])), 8 + k, 0);
            g->addWidget(e, 8 + k, 1);
        }
    }
    g->setRowStretch(11, 1);
    return page;
}

// Makes the controls without values and lets show_scheme fill them. The handlers look up
// schemes_current when they run, so one set of controls serves all the schemes.
QWidget *OldGraphPrefsSheet::schemes_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Ogschemes"));
    auto *g = new QGridLayout(page);
    scheme_list_ = scheme_names_list(1049, schemes_current);
    connect(scheme_list_, &QComboBox::activated, this, [this](int k) { show_scheme(k); });
    g->addWidget(scheme_list_, 0, 0, 1, 4);
    // Entry 0 has no thickness list, so thick_ is one shorter than the other arrays and pen e sits
    // at e - 1. Pen 3 has button 1024, swatch 1004, thickness list 1042 and grid row 4.
    for (int e = 0; e < GR_PENS; ++e) {
        const QString text = e == 0 ? QStringLiteral("Background") : QStringLiteral("Pen %1").arg(e);
        colour_buttons_[e] = named(new QPushButton(text), 1021 + e);
        swatches_[e] = named(new QLabel, 1001 + e);
        swatches_[e]->setFixedSize(32, 16);
        swatches_[e]->setFrameShape(QFrame::Box);
        // A label does not fill its background by default; without this the colour that
        // paint_swatch puts into the palette would not show.
        swatches_[e]->setAutoFillBackground(true);
        connect(colour_buttons_[e], &QPushButton::clicked, this, [this, e] {
            const gr_pen &p = host_graph_prefs_scheme(schemes_current).pens[e];
            // Qt keeps one set of custom colours for the whole program. The page puts its own in
            // before the dialog and reads them back after it, also after Cancel. Invalid entries,
            // as on the first use, leave the colours of Qt in place.
            for (int k = 0; k < 16; ++k)
                if (custom_colours[k].isValid()) QColorDialog::setCustomColor(k, custom_colours[k]);
            const QColor c = QColorDialog::getColor(QColor(p.red, p.green, p.blue), this);
            for (int k = 0; k < 16; ++k) custom_colours[k] = QColorDialog::customColor(k);
            // Cancel in the colour dialog gives an invalid colour, and the entry then keeps the
            // one it has.
            if (c.isValid()) set_entry_colour(e, c);
        });
        g->addWidget(colour_buttons_[e], 1 + e, 0);
        g->addWidget(swatches_[e], 1 + e, 1);
        if (e > 0) {
            QComboBox *t = named(new QComboBox, 1040 + e - 1);
            // Row 0 stands for thickness 1 and row 8 for 9, hence the row + 1 in the handler and
            // the - 1 in show_scheme.
            for (int k = 1; k <= 9; ++k) t->addItem(QString::number(k));
            thick_[e - 1] = t;
            connect(t, &QComboBox::activated, this, [this, e](int row) {
                host_graph_prefs_scheme(schemes_current).pens[e].thick = row + 1;
                changed();
            });
            g->addWidget(t, 1 + e, 2);
        }
    }
    for (int f = 0; f < GR_SYMMAGS; ++f) {
        mags_[f] = named(new QLineEdit, 1050 + f);
        mags_[f]->setMaxLength(3);
        const int index = mag_field_index[f];
        connect(mags_[f], &QLineEdit::editingFinished, this, [this, index, edit = mags_[f]] {
            const QString t = edit->text();
            if (host_graph_prefs_magnification(t.toUtf8().constData(),
                                               &host_graph_prefs_scheme(schemes_current).symmag[index]))
                changed();
        });
        g->addWidget(new QLabel(QString::fromLatin1(mag_field_label[f])), 1 + f, 3);
        g->addWidget(mags_[f], 1 + f, 4);
    }
    // Has to come last, as show_scheme uses every control made above without testing for null.
    show_scheme(schemes_current);
    return page;
}

// Copies the values of scheme k into the controls. It does not call changed(), because a look at
// another scheme alters no setting.
void OldGraphPrefsSheet::show_scheme(int k)
{
    // schemes_current is used as an index without further tests, so a bad number has to stop here.
    if (k < 0 || k >= GR_SCHEMES) return;
    schemes_current = k;
    // Needed for callers other than the list, whose row is already k. setCurrentIndex does not
    // emit activated, so this does not come back into show_scheme.
    if (scheme_list_ && scheme_list_->currentIndex() != k) scheme_list_->setCurrentIndex(k);
    const gr_scheme &s = host_graph_prefs_scheme(k);
    // Only the custom schemes can be edited.
    const bool editable = k >= 3;
    for (int f = 0; f < GR_SYMMAGS; ++f) {
        mags_[f]->setText(QString::number(s.symmag[mag_field_index[f]]));
        // With k = 2 the fields, thickness lists and colour buttons are all disabled; with k = 3
        // they are all enabled.
        mags_[f]->setEnabled(editable);
    }
    for (int e = 1; e < GR_PENS; ++e) {
        // Keeps the row within 0 to 8: a stored thickness of 0 shows as 1, and 12 shows as 9. Only
        // the display is limited; the record changes when the user picks a row.
        thick_[e - 1]->setCurrentIndex(std::max(0, std::min(8, s.pens[e].thick - 1)));
        thick_[e - 1]->setEnabled(editable);
    }
    for (int e = 0; e < GR_PENS; ++e) {
        colour_buttons_[e]->setEnabled(editable);
        paint_swatch(e);
    }
}

// Reads the colour back from the current scheme, so a caller has to store a new colour before it
// calls this.
void OldGraphPrefsSheet::paint_swatch(int e)
{
    const gr_pen &p = host_graph_prefs_scheme(schemes_current).pens[e];
    QPalette pal = swatches_[e]->palette();
    pal.setColor(QPalette::Window, QColor(p.red, p.green, p.blue));
    swatches_[e]->setPalette(pal);
    swatches_[e]->update();
}

// Takes the colour dialog's answer but can also be called directly, which is why it tests the
// entry and the colour itself. Only red, green and blue are kept; alpha is dropped.
void OldGraphPrefsSheet::set_entry_colour(int e, const QColor &c)
{
    if (e < 0 || e >= GR_PENS || !c.isValid()) return;
    gr_pen &p = host_graph_prefs_scheme(schemes_current).pens[e];
    p.red = c.red();
    p.green = c.green();
    p.blue = c.blue();
    paint_swatch(e);
    changed();
}

// exec() returns after the sheet has closed, when done() has already kept or restored the
// settings. Whether there is an Apply button is settled once, on opening, by asking for an active
// graph.
void oldgprefs_sheet_show()
{
    QWidget *main = gui_main_frame();
    OldGraphPrefsSheet sheet(main, host_graph_active(2) != nullptr);
    sheet.exec();
}

// Only hands over the function; no widget is made until it is called.
void oldgprefs_install() { host_graph_prefs_set_old_sheet(oldgprefs_sheet_show); }
