/*
 * Builds the preferences sheet with its Results, Viewer, Data Editor and Internet pages, and
 * writes what they hold back to the live records and the host's stored preferences. A page is made
 * the first time it is shown: its constructor fills the controls from the current settings and
 * only then leaves it marked unmodified. From there user edits raise the page's modified flag,
 * whose signal makes the sheet enable or disable Apply. OK and Apply both check the number fields
 * first and then run apply on the pages built so far. The two text-window pages share one base
 * class and one style table, and look up their record afresh for each operation.
 */
#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "ui/mainframe/general_prefs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

#include "ui/msgbox/gui_msgbox.h"
#include "ui/prefs/pref_manager.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_number_field.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_record.h"

namespace {

// The styles the text-window pages edit, with their buttons' ids and
// texts; the bold boxes go with styles 1 to 7, the underline boxes with
// the links and the highlighted text.
struct style_row {
    // The style is the index into a scheme's pen array; the ids only become object names such as
    // ctl1151.
    int style, button_id;
    const char *text;
    int bold_id, underline_id;   // 0: none
};
// Row i is also grid row i and colors[i] on the page, so the order here is the order on screen.
// Style 3 has no row. Six rows carry a bold box and two an underline box; the page's bold and
// underline arrays are filled in this order.
constexpr style_row style_rows[7] = {
    {0, 1151, "PREFS_LBL_BACKGROUND.WIN", 0, 0}, {1, 1145, "PREFS_LBL_RESULTS.WIN", 1015, 0},
    {2, 1146, "PREFS_LBL_STANDARD.WIN", 1018, 0}, {4, 1147, "PREFS_LBL_ERROR.WIN", 1019, 0},
    {5, 1148, "PREFS_LBL_INPUT.WIN", 1020, 0},     {6, 1149, "PREFS_LBL_LINK.WIN", 1021, 1023},
    {7, 1150, "PREFS_LBL_HILITE.WIN", 1022, 1024},
};

// Bytes the three texts of the Internet page keep.
constexpr int NET_TEXT_MAX = 5286;

QString text_of(const char *kind, const char *key)
{
    char buf[1024];
    // fromUtf8 copies the text, so the result outlives the local buffer.
    return QString::fromUtf8(host_text(kind, key, buf, sizeof buf));
}
QString ui_ex(const char *key) { return text_of("ui_ex", key); }

QString id_name(int id) { return QStringLiteral("ctl%1").arg(id); }

// A check box's text, the box no wider than its indicator and its text.
QCheckBox *fitted_box(QWidget *parent, int id, const char *key)
{
    auto *b = new QCheckBox(parent);
    b->setObjectName(id_name(id));
    const int edge = 2;
    const int check = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
    // The extra width is two edges, the indicator and 3 pixels: with a 13 pixel indicator, 2 * 2 +
    // 13 + 3 = 20.
    gui_set_text_fit_width(b, ui_ex(key), 2 * edge + check + 3);
    return b;
}

QLabel *caption(QWidget *parent, int id, const char *key)
{
    auto *l = new QLabel(ui_ex(key), parent);
    l->setObjectName(id_name(id));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Unsigned decimal text that fits an int: true with the value.
bool unsigned_value(const QString &text, int32_t *out)
{
    // Blanks around the number are dropped, so " 80 " gives 80. On every false return *out is left
    // as it was, which lets callers keep their old value.
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Checked by hand because toLongLong would also take a sign: "+5" and "-1" are refused here.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    // ok is false beyond 64 bits, and the second test refuses what does not fit 32: 2147483647
    // passes, 2147483648 does not.
    if (!ok || v > INT32_MAX) return false;
    *out = (int32_t)v;
    return true;
}

// UTF-8 cut to max bytes, never inside a character.
std::string utf8_cut(const QString &text, size_t max)
{
    std::string s = text.toUtf8().toStdString();
    if (s.size() <= max) return s;
    // s[n] is the first byte to be dropped, and it exists because the text is longer than max.
    // While it is a continuation byte the cut would split a character, so it moves back. For "aé"
    // (61 C3 A9) with max 2, s[2] is A9, n becomes 1, s[1] is C3, and "a" remains.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

QColor pen_color(const textwin_pen &p) { return QColor(p.red, p.green, p.blue); }
// Red sits in the low byte and blue in the third: 0x0000A0 is red 160, 0xA00000 is blue 160.
QColor bgr_color(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t color_bgr(const QColor &c) { return textwin_rgb(c.red(), c.green(), c.blue()); }

// The Results record used while there is no Results window. It is set up on the first call and
// then kept, so changes applied to it are still there when a page is opened again.
textwin &results_standalone()
{
    static textwin t;
    static bool ready = false;
    if (!ready) {
        ready = true;
        textwin_defaults(&t);
        textwin_setup_kind(&t, TEXTWIN_RESULTS);
        textwin_read_scheme(&t);
        textwin_make_brushes(&t);
    }
    return t;
}

}  // namespace

// Any kind but the viewer's gets the Results record. Which record that is depends on whether a
// Results window exists at the moment of the call, so callers ask again instead of keeping the
// pointer.
textwin *textwin_kind_record(int32_t kind)
{
    if (kind == TEXTWIN_VIEWER) return viewer_prefs_template();
    if (TextWindow *w = results_text_window()) return w->record();
    return &results_standalone();
}

// --- the colour button ---

GuiColorButton::GuiColorButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(color_, this, this->text());
        // A cancelled colour dialog returns an invalid colour; the old one stays and nothing is
        // signalled.
        if (!c.isValid()) return;
        setColor(c);
        emit colorChosen();
    });
    setColor(Qt::black);
}

// Does not emit colorChosen. Pages can therefore load colours into the buttons without being
// marked modified; only a choice made in the dialog is signalled.
void GuiColorButton::setColor(const QColor &c)
{
    color_ = c;
    QPixmap swatch(16, 16);
    swatch.fill(c);
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    // An outline drawn with a one pixel pen covers one pixel more than the given width and height,
    // so 15 reaches the last row and column of the 16 pixel swatch.
    p.drawRect(0, 0, 15, 15);
    setIcon(QIcon(swatch));
}

void GuiPrefsPage::setModified(bool on)
{
    // The signal goes out on a change only, so a page that is edited repeatedly wakes the sheet
    // once.
    if (modified_ == on) return;
    modified_ = on;
    emit modifiedChanged();
}

// --- the Results and Viewer pages ---

GuiTextWinPage::GuiTextWinPage(int32_t kind, QWidget *parent) : GuiPrefsPage(parent), kind_(kind)
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(caption(this, 1144, "PREFS_LBL_COLORS.WIN"));
    auto *row = new QHBoxLayout;
    auto *scheme_label = new QLabel(ui_ex("PREFS_LBL_COLOR_SCHEME"), this);
    if (kind == TEXTWIN_RESULTS) scheme_label->setObjectName(id_name(1155));
    row->addWidget(scheme_label);
    scheme = new QComboBox(this);
    scheme->setObjectName(id_name(1040));
    for (const char *name : textwin_scheme_names) scheme->addItem(QString::fromUtf8(name));
    row->addWidget(scheme, 1);
    outer->addLayout(row);
    auto *grid = new QGridLayout;
    // b and u count only the rows that have such a box, so bold and underline have no gaps. Row 5
    // (style 6), for example, gets bold[4] and underline[0]. load_scheme and apply must count in
    // the same way.
    int b = 0, u = 0;
    for (int i = 0; i < 7; ++i) {
        const style_row &r = style_rows[i];
        colors[i] = new GuiColorButton(ui_ex(r.text), this);
        colors[i]->setObjectName(id_name(r.button_id));
        grid->addWidget(colors[i], i, 0);
        connect(colors[i], &GuiColorButton::colorChosen, this, &GuiTextWinPage::modified_test);
        if (r.bold_id) {
            bold[b] = fitted_box(this, r.bold_id, "PREFS_CHK_BOLD");
            grid->addWidget(bold[b], i, 1);
            // clicked comes from the user and not from setChecked, so load_scheme can tick the
            // boxes without marking the page.
            connect(bold[b], &QCheckBox::clicked, this, [this] { setModified(true); });
            ++b;
        }
        if (r.underline_id) {
            underline[u] = fitted_box(this, r.underline_id, "PREFS_CHK_UNDERLINE");
            grid->addWidget(underline[u], i, 2);
            connect(underline[u], &QCheckBox::clicked, this, [this] { setModified(true); });
            ++u;
        }
    }
    // The empty fourth column takes the spare width and keeps buttons and boxes together at the
    // left.
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    outer->addWidget(caption(this, 1154, "PREFS_LBL_BEHAVIOR.WIN"));
    behaviour_ = new QWidget(this);
    // The line gap takes row 0 of this grid; the derived pages reach the grid through behaviour_
    // and add their own controls in row 1.
    auto *beh = new QGridLayout(behaviour_);
    beh->setContentsMargins(0, 0, 0, 0);
    auto *gap_label = new QLabel(ui_ex("PREFS_LBL_LINE_GAP.WIN"), behaviour_);
    gap_label->setObjectName(id_name(1158));
    line_gap = new QLineEdit(behaviour_);
    line_gap->setObjectName(id_name(1001));
    beh->addWidget(gap_label, 0, 0);
    beh->addWidget(line_gap, 0, 1);
    beh->setColumnStretch(2, 1);
    outer->addWidget(behaviour_);
    outer->addStretch(1);

    const textwin *rec = textwin_kind_record(kind_);
    // A scheme number outside 0 to 9 in the record is shown as scheme 0.
    scheme->setCurrentIndex(rec->scheme >= 0 && rec->scheme <= 9 ? rec->scheme : 0);
    // The combo box is not connected yet, so its colours and enabled state have to be set by hand
    // this first time.
    load_scheme(scheme->currentIndex());
    set_enabled();
    line_gap->setText(QString::number((uint32_t)rec->line_gap));
    // Connected after the first fill: currentIndexChanged and textChanged also fire for changes
    // made by code and would mark a page nobody has touched.
    connect(scheme, &QComboBox::currentIndexChanged, this, [this](int s) {
        load_scheme(s);
        set_enabled();
        modified_test();
    });
    connect(line_gap, &QLineEdit::textChanged, this, [this] { setModified(true); });
    setModified(false);
}

// Shows scheme s as the record holds it. Edits made to a custom scheme but not applied are lost
// when another scheme is picked, since the controls are refilled from the record. An index of -1,
// which a combo box gives for no selection, changes nothing.
void GuiTextWinPage::load_scheme(int s)
{
    if (s < 0 || s > 9) return;
    const textwin_scheme &sc = textwin_kind_record(kind_)->schemes[s];
    int b = 0, u = 0;
    for (int i = 0; i < 7; ++i) {
        const style_row &r = style_rows[i];
        const textwin_pen &p = sc.pen[r.style];
        colors[i]->setColor(pen_color(p));
        // The record's colour also becomes the button's default, so the default follows the scheme
        // shown.
        colors[i]->setDefaultColor(pen_color(p));
        if (r.bold_id) bold[b++]->setChecked(p.bold != 0);
        if (r.underline_id) underline[u++]->setChecked(p.underline != 0);
    }
}

void GuiTextWinPage::set_enabled()
{
    // The built-in schemes are shown read-only; only the custom ones edit.
    const bool custom = scheme->currentIndex() > 6;
    for (GuiColorButton *c : colors) c->setEnabled(custom);
    for (QCheckBox *c : bold) c->setEnabled(custom);
    for (QCheckBox *c : underline) c->setEnabled(custom);
}

// Compares the scheme number and the seven colours with the record. It can only raise the flag:
// picking the old colour again does not lower it. The bold and underline boxes are not compared,
// as a click on them marks the page directly.
void GuiTextWinPage::modified_test()
{
    const textwin *rec = textwin_kind_record(kind_);
    const int s = scheme->currentIndex();
    if (s != rec->scheme) {
        setModified(true);
        return;
    }
    for (int i = 0; i < 7; ++i)
        if (colors[i]->color() != pen_color(rec->schemes[s].pen[style_rows[i].style])) {
            setModified(true);
            return;
        }
}

void GuiTextWinPage::apply()
{
    textwin *rec = textwin_kind_record(kind_);
    const int s = scheme->currentIndex();
    rec->scheme = s;
    // Pens are stored for the custom schemes only; for a built-in one just the scheme number
    // changes.
    if (s >= 7 && s <= 9) {
        int b = 0, u = 0;
        for (int i = 0; i < 7; ++i) {
            const style_row &r = style_rows[i];
            textwin_pen &p = rec->schemes[s].pen[r.style];
            const QColor c = colors[i]->color();
            p.red = c.red();
            p.green = c.green();
            p.blue = c.blue();
            if (r.bold_id) p.bold = bold[b++]->isChecked() ? 1 : 0;
            if (r.underline_id) p.underline = underline[u++]->isChecked() ? 1 : 0;
        }
    }
    int32_t gap = 0;
    // Text that is not a plain number, or is empty, leaves the record's line gap alone. A number
    // goes through the bounding function before it is stored.
    if (unsigned_value(line_gap->text(), &gap)) rec->line_gap = textwin_bounded_line_gap(gap);
    // Done after the pens and before the windows are told, so that they draw with brushes made
    // from the new colours.
    textwin_make_brushes(rec);
    if (kind_ == TEXTWIN_RESULTS) {
        // Without a Results window the standalone record has been changed and there is nothing to
        // redraw.
        if (TextWindow *w = results_text_window()) {
            w->setLineGap(rec->line_gap);
            w->applyScheme();
        }
    } else {
        // rec is the viewer template here, so each open viewer has to be given the new settings.
        // Entries whose view is not a ViewerView are skipped.
        viewer_for_each([](viewer_tw *v) {
            if (auto *view = qobject_cast<ViewerView *>(v->view)) textwin_template_apply(view->text);
        });
    }
    setModified(false);
}

GuiResultsPage::GuiResultsPage(QWidget *parent) : GuiTextWinPage(TEXTWIN_RESULTS, parent)
{
    // The cast relies on the base constructor having given behaviour_ a QGridLayout.
    auto *beh = static_cast<QGridLayout *>(behaviour_->layout());
    // Kilobytes, 10 to 2000: a number typed outside says so under the
    // field, and the sheet applies nothing while it stands.
    auto *field = new GuiNumberField(10, 2000, behaviour_);
    scrollback = field;
    scrollback->setObjectName(id_name(1002));
    // The preference is kept in bytes and the field shows kilobytes: 512000 is shown as 500.
    scrollback->setValue(host_pref_scrollback() / 1024);
    // Held down for 1000 seconds, the arrows go in hundreds.
    field->SetHoldAcceleration(1000, 100);
    auto *label = new QLabel(ui_ex("PREFS_LBL_SCROLLBACK_BUFFER_SIZE.WIN"), behaviour_);
    label->setObjectName(id_name(1159));
    label->setWordWrap(true);
    beh->addWidget(scrollback, 1, 1);
    beh->addWidget(label, 1, 2);
    connect(scrollback, &QSpinBox::valueChanged, this, [this] { setModified(true); });
    // Typed text has a signal of its own, so that typing marks the page as well as a change of the
    // value.
    connect(field, &GuiNumberField::textTyped, this, [this] { setModified(true); });
    setModified(false);
}

void GuiResultsPage::apply()
{
    // Takes effect at the next start, when the ring is made.
    host_pref_set_scrollback(scrollback->value() * 1024);
    // Reads back what was really stored, in case it differs from what was asked. This may fire
    // valueChanged and mark the page, so the base apply, which clears the flag, has to come after
    // it.
    scrollback->setValue(host_pref_scrollback() / 1024);
    GuiTextWinPage::apply();
}

GuiViewerPage::GuiViewerPage(QWidget *parent) : GuiTextWinPage(TEXTWIN_VIEWER, parent)
{
    auto *beh = static_cast<QGridLayout *>(behaviour_->layout());
    tabs = fitted_box(behaviour_, 1011, "PREFS_CHK_OPEN_IN_TABS");
    tabs->setChecked(ViewerPrefManager::Instance().GetIntRaw("NewWindowAsTab", 1) != 0);
    // Row 1, below the line gap, across all three columns.
    beh->addWidget(tabs, 1, 0, 1, 3);
    connect(tabs, &QCheckBox::clicked, this, [this] { setModified(true); });
    setModified(false);
}

void GuiViewerPage::apply()
{
    ViewerPrefManager::Instance().WriteIntRaw("NewWindowAsTab", tabs->isChecked() ? 1 : 0);
    // Last, because the base apply also clears the modified flag.
    GuiTextWinPage::apply();
}

// --- the Data Editor page ---

GuiDataEditorPage::GuiDataEditorPage(QWidget *parent) : GuiPrefsPage(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(caption(this, 1144, "PREFS_LBL_COLORS.WIN"));
    strings = new GuiColorButton(ui_ex("PREFS_EDIT_LBL_STRINGS"), this);
    strings->setObjectName(id_name(1156));
    labels = new GuiColorButton(ui_ex("PREFS_EDIT_LBL_VALUE_LABELS"), this);
    labels->setObjectName(id_name(1157));
    auto *row = new QHBoxLayout;
    row->addWidget(strings);
    row->addWidget(labels);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addWidget(caption(this, 1154, "PREFS_LBL_BEHAVIOR.WIN"));
    varnames = fitted_box(this, 1102, "PREFS_EDIT_CHK_INCLUDE_VARNAMES");
    value_labels = fitted_box(this, 1103, "PREFS_EDIT_CHK_COPY_VALUE_LABELS");
    mouse_nav = fitted_box(this, 1094, "PREFS_EDIT_CHK_PROMPT_BEFORE_APPLY");
    paste_filtered = fitted_box(this, 1015, "PREFS_EDIT_CHK_PROMPT_PASTE_FILTERED");
    leave_browse = fitted_box(this, 1083, "PREFS_EDIT_CHK_PROMPT_LEAVING_BROWSE");
    print_color = fitted_box(this, 1140, "PREFS_EDIT_CHK_PRINT_COLOR");
    for (QCheckBox *b : {varnames, value_labels, mouse_nav, paste_filtered, leave_browse, print_color}) {
        outer->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this] { setModified(true); });
    }
    outer->addStretch(1);

    const gui_dataeditor_prefs defaults;
    const gui_dataeditor_prefs *dm = gui_dataeditor_prefs_get();
    // With no Data Editor record the page shows the initial values of the preferences struct.
    const gui_dataeditor_prefs &v = dm ? *dm : defaults;
    // The default colours are fixed, red 160 for strings and blue 160 for value labels, whatever
    // the record holds.
    strings->setDefaultColor(bgr_color(0x0000A0));
    strings->setColor(bgr_color(v.string_color));
    labels->setDefaultColor(bgr_color(0xA00000));
    labels->setColor(bgr_color(v.label_color));
    varnames->setChecked(v.copy_varnames != 0);
    value_labels->setChecked(v.copy_value_labels != 0);
    print_color->setChecked(v.print_color != 0);
    // The three questions are asked while their "no warning" value is 0.
    auto asks = [&](const char *name) { return !v.manager || v.manager->GetIntRaw(name, 0) == 0; };
    mouse_nav->setChecked(asks("MouseNavNoWarn"));
    paste_filtered->setChecked(asks("PasteFilterNoWarn"));
    leave_browse->setChecked(asks("EditModeNoWarn"));
    // Runs long after the constructor has returned, so it captures only this and fetches the
    // record again instead of using v or dm.
    auto colour_test = [this] {
        const gui_dataeditor_prefs d;
        const gui_dataeditor_prefs *m = gui_dataeditor_prefs_get();
        const gui_dataeditor_prefs &s = m ? *m : d;
        if (strings->color() != bgr_color(s.string_color) || labels->color() != bgr_color(s.label_color))
            setModified(true);
    };
    connect(strings, &GuiColorButton::colorChosen, this, colour_test);
    connect(labels, &GuiColorButton::colorChosen, this, colour_test);
    setModified(false);
}

void GuiDataEditorPage::apply()
{
    gui_dataeditor_prefs *dm = gui_dataeditor_prefs_get();
    // Without a record there is nowhere to store the values, and they are not kept.
    if (dm) {
        dm->string_color = color_bgr(strings->color());
        dm->label_color = color_bgr(labels->color());
        dm->copy_varnames = varnames->isChecked() ? 1 : 0;
        dm->copy_value_labels = value_labels->isChecked() ? 1 : 0;
        dm->print_color = print_color->isChecked() ? 1 : 0;
        if (dm->manager) {
            // Turned round again for storing: a ticked box writes 0, an unticked one 1.
            dm->manager->WriteIntRaw("MouseNavNoWarn", mouse_nav->isChecked() ? 0 : 1);
            dm->manager->WriteIntRaw("PasteFilterNoWarn", paste_filtered->isChecked() ? 0 : 1);
            dm->manager->WriteIntRaw("EditModeNoWarn", leave_browse->isChecked() ? 0 : 1);
        }
        // The callback is optional; it comes last so that the redraw sees all the new values.
        if (dm->redraw) dm->redraw();
    }
    setModified(false);
}

// --- the Internet page ---

GuiNetworkPage::GuiNetworkPage(QWidget *parent) : GuiPrefsPage(parent)
{
    auto *outer = new QVBoxLayout(this);
    auto *proxy_box = new QGroupBox(this);
    auto *pg = new QGridLayout(proxy_box);
    use_proxy = fitted_box(proxy_box, 1101, "PREFS_NET_CHK_CONNECT_PROXY_SERVER");
    host_label = new QLabel(ui_ex("PREFS_NET_LBL_HTTP_SERVER"), proxy_box);
    host_label->setObjectName(id_name(1155));
    host = new QLineEdit(proxy_box);
    host->setObjectName(id_name(1001));
    port_label = new QLabel(ui_ex("PREFS_NET_LBL_PORT"), proxy_box);
    port_label->setObjectName(id_name(1158));
    port = new QLineEdit(proxy_box);
    port->setObjectName(id_name(1002));
    pg->addWidget(use_proxy, 0, 0, 1, 4);
    pg->addWidget(host_label, 1, 0);
    pg->addWidget(host, 1, 1);
    pg->addWidget(port_label, 1, 2);
    pg->addWidget(port, 1, 3);
    outer->addWidget(proxy_box);

    auto *auth_box = new QGroupBox(this);
    auto *ag = new QGridLayout(auth_box);
    use_auth = fitted_box(auth_box, 1102, "PREFS_NET_CHK_USE_AUTH");
    user_label = new QLabel(ui_ex("PREFS_NET_LBL_USERNAME"), auth_box);
    user_label->setObjectName(id_name(1159));
    user = new QLineEdit(auth_box);
    user->setObjectName(id_name(1003));
    password_label = new QLabel(ui_ex("PREFS_NET_LBL_PASSWORD"), auth_box);
    password_label->setObjectName(id_name(1160));
    password = new QLineEdit(auth_box);
    password->setObjectName(id_name(1004));
    password->setEchoMode(QLineEdit::Password);
    // The secrets store keeps no longer password: a longer one could not be
    // saved and would be lost at exit.
    password->setMaxLength((int)PROXY_PW_MAX);
    ag->addWidget(use_auth, 0, 0, 1, 2);
    ag->addWidget(user_label, 1, 0);
    ag->addWidget(user, 1, 1);
    ag->addWidget(password_label, 2, 0);
    ag->addWidget(password, 2, 1);
    outer->addWidget(auth_box);

    auto *update_box = new QGroupBox(this);
    auto *ug = new QGridLayout(update_box);
    update_query = fitted_box(update_box, 1103, "PREFS_NET_CHK_ENABLE_AUTO_UPDATE_CHECK");
    update_prompt = fitted_box(update_box, 1107, "PREFS_NET_CHK_PROMPT_UPDATE_CHECK");
    // Days, 0 to 180, checked as the scroll-back size is.
    auto *interval_field = new GuiNumberField(0, 180, update_box);
    interval = interval_field;
    interval->setObjectName(id_name(1005));
    auto *interval_label = new QLabel(ui_ex("PREFS_NET_LBL_CHECK_INTERVAL.WIN"), update_box);
    interval_label->setObjectName(id_name(1161));
    ug->addWidget(update_query, 0, 0, 1, 2);
    ug->addWidget(update_prompt, 1, 0, 1, 2);
    ug->addWidget(interval, 2, 0);
    ug->addWidget(interval_label, 2, 1);
    ug->setColumnStretch(1, 1);
    outer->addWidget(update_box);
    outer->addStretch(1);

    const proxy_prefs_state proxy = host_pref_proxy();
    use_proxy->setChecked(proxy.use_proxy);
    use_auth->setChecked(proxy.use_auth);
    host->setText(QString::fromStdString(proxy.host));
    port->setText(QString::number((uint32_t)proxy.port));
    user->setText(QString::fromStdString(proxy.user));
    password->setText(QString::fromStdString(proxy.password));
    const host_update_prefs update = host_pref_update();
    update_query->setChecked(update.query != 0);
    update_prompt->setChecked(update.prompt != 0);
    interval->setValue(update.interval);
    // The boxes are not connected yet, so the fields' enabled state is set once by hand.
    enable_steps();
    // These three switch other controls on and off, so they use toggled, which also follows
    // changes made by code; the prompt box only needs clicked.
    for (QCheckBox *b : {use_proxy, use_auth, update_query})
        connect(b, &QCheckBox::toggled, this, [this] {
            enable_steps();
            setModified(true);
        });
    connect(update_prompt, &QCheckBox::clicked, this, [this] { setModified(true); });
    for (QLineEdit *e : {host, port, user, password})
        connect(e, &QLineEdit::textChanged, this, [this] { setModified(true); });
    connect(interval, &QSpinBox::valueChanged, this, [this] { setModified(true); });
    connect(interval_field, &GuiNumberField::textTyped, this, [this] { setModified(true); });
    setModified(false);
}

// Greys out the controls that depend on a box that is off. Their contents stay, and apply stores
// them all the same, so switching the proxy off does not lose its host and port.
void GuiNetworkPage::enable_steps()
{
    for (QWidget *w : {(QWidget *)host, (QWidget *)port, (QWidget *)host_label, (QWidget *)port_label})
        w->setEnabled(use_proxy->isChecked());
    for (QWidget *w : {(QWidget *)user, (QWidget *)password, (QWidget *)user_label, (QWidget *)password_label})
        w->setEnabled(use_auth->isChecked());
    update_prompt->setEnabled(update_query->isChecked());
    interval->setEnabled(update_query->isChecked());
}

void GuiNetworkPage::apply()
{
    // Starts from the stored state, so anything not assigned below, such as the port when its text
    // is no number, keeps its value.
    proxy_prefs_state proxy = host_pref_proxy();
    proxy.use_proxy = use_proxy->isChecked();
    proxy.host = utf8_cut(host->text(), NET_TEXT_MAX);
    int32_t n = 0;
    // "8080" is stored; an empty field or "80a" leaves the old port.
    if (unsigned_value(port->text(), &n)) proxy.port = n;
    proxy.use_auth = use_auth->isChecked();
    proxy.user = utf8_cut(user->text(), NET_TEXT_MAX);
    // The field's limit counts UTF-16 units while this one counts UTF-8 bytes. An "é" is one in
    // the field and two here, so a password the field accepted may still be cut.
    proxy.password = utf8_cut(password->text(), PROXY_PW_MAX);
    host_pref_set_proxy(proxy);
    host_update_prefs update;
    update.query = update_query->isChecked() ? 1 : 0;
    update.prompt = update_prompt->isChecked() ? 1 : 0;
    update.interval = interval->value();
    host_pref_set_update(update);
    // Room for any 32-bit int: at most 11 characters with the sign, plus the NUL. The buffer is
    // used again for each of the three values.
    char v[16];
    std::snprintf(v, sizeof v, "%d", update.query);
    host_pref_set("set_w", "update_query", v);
    std::snprintf(v, sizeof v, "%d", update.prompt);
    host_pref_set("set_w", "update_prompt", v);
    std::snprintf(v, sizeof v, "%d", (int)update.interval);
    host_pref_set("set_w", "update_interval", v);
    setModified(false);
}

// --- the sheet ---

GuiGeneralPrefsDialog::GuiGeneralPrefsDialog(QWidget *parent, int page) : QDialog(parent)
{
    setObjectName(QStringLiteral("generalPreferences"));
    setWindowTitle(text_of("ui_core", "LBL_WINDOW_GENERAL_PREFERENCES"));
    setSizeGripEnabled(true);
    setMinimumSize(600, 525);
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("pageList"));
    // The list row, the stack index and the index into pages_ are one number, so this order must
    // follow the GUI_PREFS_PAGE_ values.
    for (const char *key : {"PREFS_LIST_ITEM_RESULTS", "PREFS_LIST_ITEM_VIEWER", "PREFS_LIST_ITEM_DATAEDITOR",
                            "PREFS_LIST_ITEM_INTERNET"})
        list_->addItem(ui_ex(key));
    list_->setMaximumWidth(170);
    row->addWidget(list_);
    stack_ = new QStackedWidget(this);
    // Empty scroll areas hold the places in the stack; page() puts the real page into its area
    // when it is first wanted.
    for (int i = 0; i < GUI_PREFS_PAGE_COUNT; ++i) {
        auto *area = new QScrollArea(stack_);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        stack_->addWidget(area);
    }
    row->addWidget(stack_, 1);
    outer->addLayout(row, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole);
    apply_ = buttons->addButton(ui_ex("BTN_APPLY"), QDialogButtonBox::ApplyRole);
    ok->setDefault(true);
    apply_->setEnabled(false);
    // A number field out of its range keeps the sheet open with nothing
    // applied: the box says which numbers it takes.
    connect(ok, &QPushButton::clicked, this, [this] {
        // Nothing has been written at this point, so a refused number leaves every page unapplied,
        // not only its own.
        if (!gui_number_fields_check(this)) return;
        applyAll();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The same check as for OK, but the sheet stays open either way.
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (gui_number_fields_check(this)) applyAll();
    });
    outer->addWidget(buttons);
    // List and stack drive each other through showPage. The loop ends by itself: on the second
    // round the index and the row already match, so neither emits a signal.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { showPage(r); });
    // The list follows a page brought forward by the check of its fields.
    connect(stack_, &QStackedWidget::currentChanged, this, [this](int n) {
        if (list_->currentRow() != n) list_->setCurrentRow(n);
    });
    // A page number out of range opens the first page.
    showPage(page >= 0 && page < GUI_PREFS_PAGE_COUNT ? page : 0);
}

// Returns page n, making it on first use, or null for a number out of range; that includes the -1
// the list reports when no row is current.
GuiPrefsPage *GuiGeneralPrefsDialog::page(int n)
{
    if (n < 0 || n >= GUI_PREFS_PAGE_COUNT) return nullptr;
    if (!pages_[n]) {
        auto *area = static_cast<QScrollArea *>(stack_->widget(n));
        GuiPrefsPage *p = nullptr;
        switch (n) {
        case GUI_PREFS_PAGE_RESULTS: p = new GuiResultsPage(area); break;
        case GUI_PREFS_PAGE_VIEWER: p = new GuiViewerPage(area); break;
        case GUI_PREFS_PAGE_DATAEDITOR: p = new GuiDataEditorPage(area); break;
        default: p = new GuiNetworkPage(area); break;
        }
        // The scroll area takes ownership of the page, so pages_ holds plain pointers that are
        // valid as long as the sheet.
        area->setWidget(p);
        // Connected after the constructor has run, so the sheet does not hear the page setting
        // itself up.
        connect(p, &GuiPrefsPage::modifiedChanged, this, &GuiGeneralPrefsDialog::update_apply);
        pages_[n] = p;
    }
    return pages_[n];
}

void GuiGeneralPrefsDialog::showPage(int n)
{
    if (!page(n)) return;
    stack_->setCurrentIndex(n);
    // Needed when the stack was already on page n and so sent no signal. This happens at the
    // start, where adding the first area made index 0 current while the list has no row selected.
    if (list_->currentRow() != n) list_->setCurrentRow(n);
}

int GuiGeneralPrefsDialog::currentPage() const { return stack_->currentIndex(); }

// Applies every page that has been built, modified or not. A page never shown is null here, and
// its settings stay untouched.
void GuiGeneralPrefsDialog::applyAll()
{
    for (GuiPrefsPage *p : pages_)
        if (p) p->apply();
    update_apply();
}

// Apply is available while at least one built page has changes that are not applied.
void GuiGeneralPrefsDialog::update_apply()
{
    bool any = false;
    for (GuiPrefsPage *p : pages_) any = any || (p && p->modified());
    apply_->setEnabled(any);
}

// Must run before the general_prefs_open entry of gui_frame_ops is used to open the sheet.
void general_prefs_install() { gui_frame_ops.general_prefs_open = gui_general_prefs_open; }

int gui_general_prefs_open(int page)
{
    // Over the window whose Edit menu asked (a Viewer's, the Data
    // Editor's), else the main window.
    QWidget *parent = gui_asking_window(nullptr);
    GuiGeneralPrefsDialog dlg(parent, page);
    // The modal bracket keeps the docking setting as it was.
    const int dockable = host_pref_dockable();
    // Opens the modal bracket. The docking setting was read just before and is put back right
    // after, so that the call leaves it unchanged.
    gui_modal_windows(&dlg, 1, 1);
    host_pref_set_dockable(dockable);
    dlg.exec();
    // Read again instead of using the value from before: the setting may have changed while the
    // sheet was open, and that newer value is the one to keep.
    const int still = host_pref_dockable();
    gui_modal_windows(&dlg, 0, 1);
    host_pref_set_dockable(still);
    // The result is 0 for OK and Cancel alike, so the caller cannot tell them apart.
    return 0;
}
