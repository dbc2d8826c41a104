// The Graph Preferences dialog.
#include "ui/graph/graph_prefs_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "include/korva/host/graph.h"
#include "include/korva/host/texts.h"
#include "ui/graph/graph_view.h"

namespace {

// The font face buffer's size: longer faces are cut.
constexpr size_t FACE_BYTES = 5285;

// Ids repeat between pages (1155, 1158 and 1041 are on more than one), so a search for such a name
// has to start from the page, not from the dialog.
QString id_name(int id) { return QStringLiteral("c%1").arg(id); }

// Hands the widget back with its own type, so that a control can be created, named and passed on
// in one expression.
template <class W> W *named(W *w, int id)
{
    w->setObjectName(id_name(id));
    return w;
}

// The limit counts characters and also cuts the text set here. There is no validator: whether the
// text is a valid number is decided by the read function when the field is left.
QLineEdit *number_edit(int id, int chars, const QString &text)
{
    auto *e = named(new QLineEdit, id);
    e->setMaxLength(chars);
    e->setText(text);
    return e;
}

// Gives QString::number, which is overloaded and has a default base argument, the plain signature
// that number_box takes as show.
QString num(int v) { return QString::number(v); }

}  // namespace

QString graph_prefs_text(const char *kind, const char *key)
{
    char buf[2048];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

GraphPrefsDialog::GraphPrefsDialog(QWidget *parent, bool with_apply) : QDialog(parent)
{
    setObjectName(QStringLiteral("GraphPrefsDialog"));
    setWindowTitle(graph_prefs_text("ui_ex", "PREFS_GRAPHPREFS_TITLE.WIN"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The copy must be taken before the pages exist, since their controls write straight into the
    // settings in memory. Taken later, it could hold changes that Cancel has to undo.
    host_graph_prefs_take(&copy_);
    auto *lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(general_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_WINDOW"));
    pages_->addTab(printer_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_PRINTER"));
    pages_->addTab(clipboard_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_CLIPBOARD"));
    pages_->setCurrentIndex(0);
    lay->addWidget(pages_);
    // changed() reads buttons_, which has no value before this line. The pages above therefore set
    // their controls' first values before connecting them, so that building a page never reaches
    // changed().
    buttons_ = new QDialogButtonBox(this);
    QPushButton *ok = buttons_->addButton(graph_prefs_text("ui_ex", "BTN_OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton *cancel = buttons_->addButton(graph_prefs_text("ui_ex", "BTN_CANCEL"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    if (with_apply) {
        // Added as the standard Apply button so that changed() and apply() can find it through
        // button(). Its role neither accepts nor rejects, hence the separate connection.
        QPushButton *a = buttons_->addButton(QDialogButtonBox::Apply);
        a->setObjectName(QStringLiteral("apply"));
        a->setEnabled(false);
        connect(a, &QPushButton::clicked, this, [this] { apply(); });
    }
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons_);
}

void GraphPrefsDialog::changed()
{
    // Without an Apply button the lookup gives null and nothing happens, so the pages can call
    // this in either form of the dialog.
    if (QPushButton *a = buttons_->button(QDialogButtonBox::Apply)) a->setEnabled(true);
}

void GraphPrefsDialog::apply()
{
    // The settings were already changed by the controls, so applying is only a redraw. Nothing is
    // written and copy_ is not renewed: a later Cancel still goes back to the state at opening.
    host_graph_prefs_redraw();
    if (QPushButton *a = buttons_->button(QDialogButtonBox::Apply)) a->setEnabled(false);
}

// OK, Cancel, Escape and the window's close button all end here, through accept() or reject().
void GraphPrefsDialog::done(int r)
{
    if (r == QDialog::Accepted) {
        host_graph_prefs_write();
    } else {
        cancelled_ = true;
        host_graph_prefs_restore(copy_);
    }
    // Redrawn after the restore as well, because Apply may already have shown the graphs with
    // settings that have just been undone.
    host_graph_prefs_redraw();
    QDialog::done(r);
}

QWidget *GraphPrefsDialog::general_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Gscrnpref"));
    auto *g = new QGridLayout(page);
    g->addWidget(named(new QLabel(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_SCHEME")), 1155), 0, 0);
    auto *schemes = named(new QComboBox, 1040);
    // The scheme files' labels; the current scheme's row is selected, the
    // first when it is not listed (the scheme stays until one is chosen).
    std::vector<std::string> labels;
    // Row numbers of the list are used as indexes into scheme_files_, so labels must be added in
    // the order given and the list must not be sorted.
    if (host_graph_prefs_scheme_files(&scheme_files_, &labels)) {
        for (const std::string &l : labels) schemes->addItem(QString::fromUtf8(l.c_str()));
        if (!labels.empty())
            schemes->setCurrentIndex(host_graph_prefs_scheme_row(scheme_files_, host_graph_prefs_new_scheme()));
    }
    // With no scheme installed the list says so, greyed, and so does the
    // note below it (instead of pointing at a menu item that has none).
    const bool none = schemes->count() == 0;
    // Decided before the placeholder is added, since that raises the count to 1. The emptied
    // scheme_files_ keeps row 0, the placeholder, from standing for a scheme.
    if (none) {
        scheme_files_.clear();
        schemes->addItem(graph_prefs_text("ui_ex", "PREFS_GPH_NO_SCHEMES"));
        schemes->setEnabled(false);
    }
    // activated comes only from the user's choice, so the setCurrentIndex above does not set a
    // scheme.
    connect(schemes, &QComboBox::activated, this, [this](int row) {
        if (row < 0 || static_cast<size_t>(row) >= scheme_files_.size()) return;
        host_graph_prefs_set_new_scheme(scheme_files_[static_cast<size_t>(row)]);
        changed();
    });
    g->addWidget(schemes, 0, 1);
    g->addWidget(named(new QLabel(graph_prefs_text("ui_ex", "PREFS_LBL_FONT")), 1158), 1, 0);
    auto *fonts = named(new QComboBox, 1041);
    // The scalable font families, sorted; the first, then the one equal to
    // the current face.
    QStringList families;
    // Bitmap families are left out: they exist only in fixed sizes.
    for (const QString &f : QFontDatabase::families())
        if (QFontDatabase::isScalable(f)) families << f;
    families.sort(Qt::CaseInsensitive);
    fonts->addItems(families);
    if (!families.isEmpty()) fonts->setCurrentIndex(0);
    // When the current face is not among the families, the list shows the first one, but the
    // setting keeps its face until the user chooses another.
    const int at =
        fonts->findText(QString::fromUtf8(host_graph_prefs_screen().faces.fontface.c_str()), Qt::MatchExactly);
    if (at >= 0) fonts->setCurrentIndex(at);
    connect(fonts, &QComboBox::activated, this, [this, fonts](int row) {
        std::string face = fonts->itemText(row).toUtf8().toStdString();
        // The limit is in bytes of UTF-8, so the length is tested after the conversion and not on
        // the QString.
        if (face.size() > FACE_BYTES) face.resize(FACE_BYTES);
        host_graph_prefs_screen().faces.fontface = face;
        changed();
    });
    g->addWidget(fonts, 1, 1);
    auto *tabs = named(new QCheckBox(graph_prefs_text("ui_ex", "PREFS_CHK_OPEN_IN_TABS")), 1015);
    tabs->setChecked(host_graph_prefs_autotab() != 0);
    connect(tabs, &QCheckBox::toggled, this, [this](bool on) {
        host_graph_prefs_autotab() = on ? 1 : 0;
        changed();
    });
    g->addWidget(tabs, 2, 0, 1, 2);
    char note[2048];
    // The menu texts mark their access keys with an ampersand, which would show up in a plain
    // sentence, so it is removed from both.
    const std::string a = graph_prefs_text("menu", "GRAPHICS_GRAPH_DISPLAY_SCHEME_DB").remove(QLatin1Char('&')).toStdString();
    const std::string b = graph_prefs_text("menu", "GRAPHICS").remove(QLatin1Char('&')).toStdString();
    // If the sentence cannot be formatted, the note becomes an empty string and the label stays
    // blank.
    if (!host_text_printf(note, sizeof note, "ui_ex", "PREFS_GPH_LBL_NOTE_CHANGING_SCHEME_FMT", "%s %s", a.c_str(),
                          b.c_str()))
        note[0] = '\0';
    auto *text = named(new QLabel(none ? graph_prefs_text("ui_ex", "PREFS_GPH_LBL_NO_SCHEMES_INSTALLED")
                                       : QString::fromUtf8(note)),
                       1159);
    text->setWordWrap(true);
    g->addWidget(text, 3, 0, 1, 2);
    // The empty row below the controls takes the spare height, which keeps them together at the
    // top.
    g->setRowStretch(4, 1);
    return page;
}

namespace {

// The colour mapping list of a page, on mapping.
QComboBox *mapping_list(int32_t *mapping)
{
    auto *c = named(new QComboBox, 1041);
    // A row's number is the mapping value itself: add_output_colour stores the row unconverted, so
    // the entries must stay in the order of the values.
    for (int k = 0; k < GR_COLOR_MAPPINGS; ++k) c->addItem(QString::fromLatin1(host_graph_prefs_color_mapping(k)));
    // A value outside 0 to GR_COLOR_MAPPINGS - 1 is shown as row 0, but the setting itself is not
    // corrected until a row is chosen.
    c->setCurrentIndex(*mapping >= 0 && *mapping < GR_COLOR_MAPPINGS ? *mapping : 0);
    return c;
}

}  // namespace

// Fills row 0 of the page's grid. The slot keeps the pointer, so mapping must stay valid as long
// as the page; the callers pass the address of a setting held by the host.
void GraphPrefsDialog::add_output_colour(QGridLayout *g, int32_t *mapping)
{
    g->addWidget(named(new QLabel(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_OUTPUT_COLOR")), 1155), 0, 0);
    QComboBox *map = mapping_list(mapping);
    connect(map, &QComboBox::activated, this, [this, mapping](int row) {
        *mapping = row;
        changed();
    });
    g->addWidget(map, 0, 1);
}

// One template serves whole numbers and inches: show and read carry everything that depends on the
// type. Each row gives, in order, the field's id, the label's id, the label's text key and the
// setting's address.
template <class T>
QGroupBox *GraphPrefsDialog::number_box(const char *title_key, int box_id, int chars,
                                        std::initializer_list<number_row<T>> rows, QString (*show)(T),
                                        bool (*read)(const char *, T *))
{
    auto *box = named(new QGroupBox(graph_prefs_text("ui_ex", title_key)), box_id);
    auto *grid = new QGridLayout(box);
    int r = 0;
    for (const number_row<T> &m : rows) {
        grid->addWidget(named(new QLabel(graph_prefs_text("ui_ex", m.key)), m.label), r, 0);
        QLineEdit *e = number_edit(m.edit, chars, show(*m.value));
        // Copied out of the row because the initializer list ends with the call, while the slot
        // runs much later. Capturing m by reference would leave it dangling.
        T *value = m.value;
        // Read when the field is left: a number is whole only then.
        connect(e, &QLineEdit::editingFinished, this, [this, value, read, edit = e] {
            const QString t = edit->text();
            // A refused text changes neither the setting nor the Apply button, and it stays in the
            // field. Moving the focus to Cancel can also store a value here, which done() then
            // puts back with the rest.
            if (read(t.toUtf8().constData(), value)) changed();
        });
        // The row number advances only here, after the label has used it, so label and field share
        // a row.
        grid->addWidget(e, r++, 1);
    }
    return box;
}

namespace {

QString inches(double v) { return QString::fromStdString(host_graph_prefs_inches_text(v)); }

}  // namespace

QWidget *GraphPrefsDialog::printer_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Gprnpref"));
    auto *g = new QGridLayout(page);
    add_output_colour(g, &host_graph_prefs_print_color());
    // Three characters allow at most 999 to be typed; host_graph_prefs_magnification decides which
    // numbers are taken.
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_MAGNIFICATIONS", 1158, 3,
                                     {{1003, 1159, "PREFS_GPH_LBL_MAG_OVERALL", &host_graph_prefs_printer().mag},
                                      {1004, 1160, "PREFS_GPH_LBL_MAG_HORIZONTAL", &host_graph_prefs_printer().xmag},
                                      {1005, 1161, "PREFS_GPH_LBL_MAG_VERTICAL", &host_graph_prefs_printer().ymag}},
                                     num, host_graph_prefs_magnification),
                 1, 0, 1, 2);
    g->addWidget(number_box<double>("PREFS_LBL_MARGINS", 1162, 7,
                                    {{1006, 1163, "PREFS_LBL_MARGINS_LEFT", &host_graph_prefs_printer().lmargin},
                                     {1007, 1164, "PREFS_LBL_MARGINS_TOP", &host_graph_prefs_printer().tmargin}},
                                    inches, host_graph_prefs_inches),
                 2, 0, 1, 2);
    auto *logo = named(new QCheckBox(graph_prefs_text("ui_ex", "PREFS_GPH_CHK_PRINT_LOGO")), 1102);
    // Set before the connection, so showing the stored value does not count as a change.
    logo->setChecked(host_graph_prefs_printer().prlogo != 0);
    connect(logo, &QCheckBox::toggled, this, [this](bool on) {
        host_graph_prefs_printer().prlogo = on ? 1 : 0;
        changed();
    });
    g->addWidget(logo, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    return page;
}

QWidget *GraphPrefsDialog::clipboard_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Gwmfpref"));
    auto *g = new QGridLayout(page);
    add_output_colour(g, &host_graph_prefs_copy_color());
    // The same ids and texts as on the printer page, but bound to the clipboard's own
    // magnifications, so the two pages do not affect each other.
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_MAGNIFICATIONS", 1158, 3,
                                     {{1003, 1159, "PREFS_GPH_LBL_MAG_OVERALL", &host_graph_prefs_clipboard().mag},
                                      {1004, 1160, "PREFS_GPH_LBL_MAG_HORIZONTAL", &host_graph_prefs_clipboard().xmag},
                                      {1005, 1161, "PREFS_GPH_LBL_MAG_VERTICAL", &host_graph_prefs_clipboard().ymag}},
                                     num, host_graph_prefs_magnification),
                 1, 0, 1, 2);
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_RESOLUTION", 1162, 4,
                                     {{1006, 1163, "PREFS_GPH_LBL_XDIM", &host_graph_prefs_clipboard().resx},
                                      {1007, 1164, "PREFS_GPH_LBL_YDIM", &host_graph_prefs_clipboard().resy}},
                                     num, host_graph_prefs_resolution),
                 2, 0, 1, 2);
    auto *fmt = named(new QGroupBox(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_FORMAT.WIN")), 1165);
    auto *fl = new QVBoxLayout(fmt);
    auto *emfplus = named(new QRadioButton(QStringLiteral("EMF+")), 1101);
    auto *emf = named(new QRadioButton(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_EMF.WIN")), 1102);
    auto *wmf = named(new QRadioButton(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_WMF.WIN")), 1103);
    // Two settings give three choices. copyasemf 0 means WMF whatever the type says; otherwise
    // type 0 means EMF and any other type EMF+. For example, copyasemf 1 with type 2 checks EMF+.
    if (!host_graph_prefs_clipboard().copyasemf)
        wmf->setChecked(true);
    else if (host_graph_prefs_emf_type() == 0)
        emf->setChecked(true);
    else
        emfplus->setChecked(true);
    // The metafile kind is set in memory with the other settings: Cancel
    // puts it back and OK writes it with the "set_w" values. These clicks
    // do not enable Apply.
    connect(emfplus, &QRadioButton::clicked, this, [] {
        // Both settings are written, since the choice before may have been WMF, which clears
        // copyasemf. The clicked signal comes only from the button being chosen, whereas toggled
        // would also run for the one losing its mark.
        host_graph_prefs_clipboard().copyasemf = 1;
        host_graph_prefs_emf_type() = 2;
    });
    connect(emf, &QRadioButton::clicked, this, [] {
        host_graph_prefs_clipboard().copyasemf = 1;
        host_graph_prefs_emf_type() = 0;
    });
    // The type is left as it was, because it has no effect on this choice while copyasemf is 0.
    connect(wmf, &QRadioButton::clicked, this, [] { host_graph_prefs_clipboard().copyasemf = 0; });
    fl->addWidget(emfplus);
    fl->addWidget(emf);
    fl->addWidget(wmf);
    g->addWidget(fmt, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    return page;
}

void win_graph_prefs_dialog(QWidget *parent)
{
    gr_device *active = host_graph_active(2);
    QWidget *owner = parent;
    // The cast is unchecked, so the pointer held for the device must be that of a GraphView. An
    // active device without a view still gets the Apply button, but the dialog then opens over
    // parent.
    if (active && host_graph_view(active)) owner = static_cast<GraphView *>(host_graph_view(active));
    GraphPrefsDialog d(owner, active != nullptr);
    d.exec();
}

void graph_prefs_dialog_install()
{
    // The device passed to the hook is ignored: the dialog looks up the active graph itself, and
    // owner serves only when that graph has no view or there is none.
    graph_prefs_dialog_hook = [](gr_device *, QWidget *owner) { win_graph_prefs_dialog(owner); };
}
