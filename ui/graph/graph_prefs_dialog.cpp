// The Graph Preferences dialog.
// The localisation header first: its members are named as a Qt keyword.
#include "kernel/interp/settings/l10n_texts.h"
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

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "ui/graph/graph_view.h"

namespace {

// The font face buffer's size: longer faces are cut.
constexpr size_t FACE_BYTES = 5285;

QString id_name(int id) { return QStringLiteral("c%1").arg(id); }

template <class W> W *named(W *w, int id)
{
    w->setObjectName(id_name(id));
    return w;
}

QLineEdit *number_edit(int id, int chars, const QString &text)
{
    auto *e = named(new QLineEdit, id);
    e->setMaxLength(chars);
    e->setText(text);
    return e;
}

QString num(int v) { return QString::number(v); }

}  // namespace

QString graph_prefs_text(const char *kind, const char *key)
{
    char buf[2048];
    l10n_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

GraphPrefsDialog::GraphPrefsDialog(QWidget *parent, bool with_apply) : QDialog(parent)
{
    setObjectName(QStringLiteral("GraphPrefsDialog"));
    setWindowTitle(graph_prefs_text("ui_ex", "PREFS_GRAPHPREFS_TITLE.WIN"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    gr_prefs_copy_take(&copy_);
    auto *lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(general_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_WINDOW"));
    pages_->addTab(printer_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_PRINTER"));
    pages_->addTab(clipboard_page(), graph_prefs_text("ui_ex", "PREFS_GRAPH_TAB_CLIPBOARD"));
    pages_->setCurrentIndex(0);
    lay->addWidget(pages_);
    buttons_ = new QDialogButtonBox(this);
    QPushButton *ok = buttons_->addButton(graph_prefs_text("ui_ex", "BTN_OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton *cancel = buttons_->addButton(graph_prefs_text("ui_ex", "BTN_CANCEL"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    if (with_apply) {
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
    if (QPushButton *a = buttons_->button(QDialogButtonBox::Apply)) a->setEnabled(true);
}

void GraphPrefsDialog::apply()
{
    gr_prefs_redraw_windows();
    if (QPushButton *a = buttons_->button(QDialogButtonBox::Apply)) a->setEnabled(false);
}

void GraphPrefsDialog::done(int r)
{
    if (r == QDialog::Accepted) {
        gr_prefs_write_set_w();
    } else {
        cancelled_ = true;
        gr_prefs_copy_restore(copy_);
    }
    gr_prefs_redraw_windows();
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
    if (gr_scheme_files(&scheme_files_, &labels)) {
        for (const std::string &l : labels) schemes->addItem(QString::fromUtf8(l.c_str()));
        if (!labels.empty()) schemes->setCurrentIndex(gr_scheme_row(scheme_files_, gr_new_graph_scheme()));
    }
    connect(schemes, &QComboBox::activated, this, [this](int row) {
        if (row < 0 || static_cast<size_t>(row) >= scheme_files_.size()) return;
        gr_new_graph_scheme_set(scheme_files_[static_cast<size_t>(row)]);
        changed();
    });
    g->addWidget(schemes, 0, 1);
    g->addWidget(named(new QLabel(graph_prefs_text("ui_ex", "PREFS_LBL_FONT")), 1158), 1, 0);
    auto *fonts = named(new QComboBox, 1041);
    // The scalable font families, sorted; the first, then the one equal to
    // the current face.
    QStringList families;
    for (const QString &f : QFontDatabase::families())
        if (QFontDatabase::isScalable(f)) families << f;
    families.sort(Qt::CaseInsensitive);
    fonts->addItems(families);
    if (!families.isEmpty()) fonts->setCurrentIndex(0);
    const int at = fonts->findText(QString::fromUtf8(gr_screen_prefs.faces.fontface.c_str()), Qt::MatchExactly);
    if (at >= 0) fonts->setCurrentIndex(at);
    connect(fonts, &QComboBox::activated, this, [this, fonts](int row) {
        std::string face = fonts->itemText(row).toUtf8().toStdString();
        if (face.size() > FACE_BYTES) face.resize(FACE_BYTES);
        gr_screen_prefs.faces.fontface = face;
        changed();
    });
    g->addWidget(fonts, 1, 1);
    auto *tabs = named(new QCheckBox(graph_prefs_text("ui_ex", "PREFS_CHK_OPEN_IN_TABS")), 1015);
    tabs->setChecked(perm_settings.autotabgraphs != 0);
    connect(tabs, &QCheckBox::toggled, this, [this](bool on) {
        perm_settings.autotabgraphs = on ? 1 : 0;
        changed();
    });
    g->addWidget(tabs, 2, 0, 1, 2);
    char note[2048];
    const std::string a = graph_prefs_text("menu", "GRAPHICS_GRAPH_DISPLAY_SCHEME_DB").remove(QLatin1Char('&')).toStdString();
    const std::string b = graph_prefs_text("menu", "GRAPHICS").remove(QLatin1Char('&')).toStdString();
    if (!l10n_format(note, sizeof note, "ui_ex", "PREFS_GPH_LBL_NOTE_CHANGING_SCHEME_FMT", "%s %s", a.c_str(), b.c_str()))
        note[0] = '\0';
    auto *text = named(new QLabel(QString::fromUtf8(note)), 1159);
    text->setWordWrap(true);
    g->addWidget(text, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    return page;
}

namespace {

// The colour mapping list of a page, on mapping.
QComboBox *mapping_list(int32_t *mapping)
{
    auto *c = named(new QComboBox, 1041);
    for (const char *m : gr_color_mapping_names) c->addItem(QString::fromLatin1(m));
    c->setCurrentIndex(*mapping >= 0 && *mapping < GR_COLOR_MAPPINGS ? *mapping : 0);
    return c;
}

}  // namespace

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
        T *value = m.value;
        // Read when the field is left: a number is whole only then.
        connect(e, &QLineEdit::editingFinished, this, [this, value, read, edit = e] {
            const QString t = edit->text();
            if (read(t.toUtf8().constData(), value)) changed();
        });
        grid->addWidget(e, r++, 1);
    }
    return box;
}

namespace {

QString inches(double v) { return QString::fromStdString(gr_prefs_inches_text(v)); }

}  // namespace

QWidget *GraphPrefsDialog::printer_page()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Gprnpref"));
    auto *g = new QGridLayout(page);
    add_output_colour(g, &perm_settings.printcolor);
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_MAGNIFICATIONS", 1158, 3,
                                     {{1003, 1159, "PREFS_GPH_LBL_MAG_OVERALL", &gr_print_prefs.mag},
                                      {1004, 1160, "PREFS_GPH_LBL_MAG_HORIZONTAL", &gr_print_prefs.xmag},
                                      {1005, 1161, "PREFS_GPH_LBL_MAG_VERTICAL", &gr_print_prefs.ymag}},
                                     num, gr_prefs_magnification),
                 1, 0, 1, 2);
    g->addWidget(number_box<double>("PREFS_LBL_MARGINS", 1162, 7,
                                    {{1006, 1163, "PREFS_LBL_MARGINS_LEFT", &gr_print_prefs.lmargin},
                                     {1007, 1164, "PREFS_LBL_MARGINS_TOP", &gr_print_prefs.tmargin}},
                                    inches, gr_prefs_inches),
                 2, 0, 1, 2);
    auto *logo = named(new QCheckBox(graph_prefs_text("ui_ex", "PREFS_GPH_CHK_PRINT_LOGO")), 1102);
    logo->setChecked(gr_print_prefs.prlogo != 0);
    connect(logo, &QCheckBox::toggled, this, [this](bool on) {
        gr_print_prefs.prlogo = on ? 1 : 0;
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
    add_output_colour(g, &perm_settings.copycolor);
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_MAGNIFICATIONS", 1158, 3,
                                     {{1003, 1159, "PREFS_GPH_LBL_MAG_OVERALL", &gr_wmf_prefs.mag},
                                      {1004, 1160, "PREFS_GPH_LBL_MAG_HORIZONTAL", &gr_wmf_prefs.xmag},
                                      {1005, 1161, "PREFS_GPH_LBL_MAG_VERTICAL", &gr_wmf_prefs.ymag}},
                                     num, gr_prefs_magnification),
                 1, 0, 1, 2);
    g->addWidget(number_box<int32_t>("PREFS_GPH_LBL_RESOLUTION", 1162, 4,
                                     {{1006, 1163, "PREFS_GPH_LBL_XDIM", &gr_wmf_prefs.resx},
                                      {1007, 1164, "PREFS_GPH_LBL_YDIM", &gr_wmf_prefs.resy}},
                                     num, gr_prefs_resolution),
                 2, 0, 1, 2);
    auto *fmt = named(new QGroupBox(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_FORMAT.WIN")), 1165);
    auto *fl = new QVBoxLayout(fmt);
    auto *emfplus = named(new QRadioButton(QStringLiteral("EMF+")), 1101);
    auto *emf = named(new QRadioButton(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_EMF.WIN")), 1102);
    auto *wmf = named(new QRadioButton(graph_prefs_text("ui_ex", "PREFS_GPH_LBL_CLIP_WMF.WIN")), 1103);
    if (!gr_wmf_prefs.copyasemf)
        wmf->setChecked(true);
    else if (perm_settings.emftype == 0)
        emf->setChecked(true);
    else
        emfplus->setChecked(true);
    // The metafile kind is set in memory with the other settings: Cancel
    // puts it back and OK writes it with the "set_w" values. These clicks
    // do not enable Apply.
    connect(emfplus, &QRadioButton::clicked, this, [] {
        gr_wmf_prefs.copyasemf = 1;
        perm_settings.emftype = 2;
    });
    connect(emf, &QRadioButton::clicked, this, [] {
        gr_wmf_prefs.copyasemf = 1;
        perm_settings.emftype = 0;
    });
    connect(wmf, &QRadioButton::clicked, this, [] { gr_wmf_prefs.copyasemf = 0; });
    fl->addWidget(emfplus);
    fl->addWidget(emf);
    fl->addWidget(wmf);
    g->addWidget(fmt, 3, 0, 1, 2);
    g->setRowStretch(4, 1);
    return page;
}

void win_graph_prefs_dialog(QWidget *parent)
{
    gr_device *active = gr_active_device(2);
    QWidget *owner = parent;
    if (active && active->win_view) owner = static_cast<GraphView *>(active->win_view);
    GraphPrefsDialog d(owner, active != nullptr);
    d.exec();
}

void graph_prefs_dialog_install()
{
    graph_prefs_dialog_hook = [](gr_device *, QWidget *owner) { win_graph_prefs_dialog(owner); };
}
