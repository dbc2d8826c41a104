// The do-file editor's options sheet and its General, Project Manager and
// Advanced pages (the Colors page is doedit_colors_page).
#include "ui/doedit/doedit_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "include/korva/host/prefs.h"
#include "ui/doedit/doedit_colors_page.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_number_field.h"

// Builds the modal options sheet, whose pages each load the stored settings into private copies,
// show them in controls and copy every user change back into those copies. Nothing reaches the
// shared settings or the window preferences until the sheet's Apply walks the pages in tab order
// and calls OnApply on each; OK does the same and then closes. Cancelling drops the copies but
// does not undo an earlier Apply. Controls are filled before their signals are connected, or with
// the signals held off, so that loading values does not count as a change. One sheet can be open
// at a time through doedit_options_open, tracked by a file-level pointer.
doedit_options_hooks_t doedit_options_hooks;

namespace {

QString ui_ex(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

// The sheet now open, or null. The constructor sets it and the destructor clears it, which is how
// doedit_options_open refuses a second one.
CDoEditorOptionsDlg *g_sheet = nullptr;

// The sixteen sizes offered for a scalable face.
const int STANDARD_SIZES[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QCheckBox *check(QWidget *parent, const char *name, const char *key)
{
    auto *c = new QCheckBox(ui_ex(key), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A window setting as 0/1 when it is stored as an integer literal, else dflt.
int winpref_int(const char *section, const char *name, int dflt)
{
    char buf[64];
    const char *t = host_pref_get(section, name, nullptr, buf, sizeof buf);
    int n = 0;
    // The syntax test comes first so that text with trailing characters falls back to dflt; only
    // then is the number converted, and a failed conversion gives dflt as well.
    if (!t || !doedit_options_int_literal(t) || !gui_int_from_text(t, &n))
        return dflt;
    return n;
}

void winpref_put(const char *section, const char *name, int value)
{
    // Large enough for any 32-bit int: "-2147483648" takes 11 characters and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    host_pref_set(section, name, buf);
}

} // namespace

// Accepts leading blanks and tabs, one optional sign, then digits up to the end: " -12" passes,
// while "", "+", "12 " and "1.5" do not. The value's size is not examined, and text must not be
// null.
bool doedit_options_int_literal(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    if (!std::isdigit((unsigned char)*p))
        return false;
    while (std::isdigit((unsigned char)*p))
        ++p;
    return *p == '\0';
}

// ---- General --------------------------------------------------------------

CDoEditorOptionPageEdit::CDoEditorOptionPageEdit(QWidget *parent) : CDoEditorOptionPage(parent)
{
    setObjectName(QStringLiteral("doeditOptionsGeneral"));
    setWindowTitle(ui_ex("PREFS_DOEDIT_TAB_GENERAL"));
    // The members below are working copies; edits stay in them until OnApply, so leaving the sheet
    // without applying needs no undo.
    const DoEditorSettings &s = DoEditorSettings::Instance();
    font_ = s.LogFont;
    if (font_.FaceUtf8().empty())
        font_.SetFace("Courier");
    // A size the editor cannot show (none stored, or a damaged file) is
    // shown as the default 10 points.
    if (!doedit_sound_font_points(font_.height))
        font_.height = 10;
    syntaxColor_ = s.SyntaxColor;
    autoIndent_ = s.AutoIndent;
    margin_ = s.Margin;
    showLineNo_ = s.ShowLineNo;
    wrapLine_ = s.WrapLine;
    wrapLineVisual_ = s.WrapLineVisual;
    foldCode_ = s.FoldCode;
    tabWidth_ = s.TabWidth;
    // This page has no control for the caret style; the value is only carried along so that
    // OnApply can write it back, or RestoreDefaults reset it.
    caretStyle_ = s.CaretStyle;
    vGuild_ = s.VGuild;
    vGuildCols_ = s.VGuildCols;
    indentGuide_ = s.IndentGuide;
    highlightLine_ = s.HighlightLine;

    fontGroup_ = new QGroupBox(ui_ex("PREFS_LBL_FONT_NOCOLON"), this);
    faceLabel_ = new QLabel(ui_ex("PREFS_LBL_FONT_NAME"), fontGroup_);
    face_ = new QComboBox(fontGroup_);
    face_->setObjectName(QStringLiteral("face"));
    sizeLabel_ = new QLabel(ui_ex("PREFS_LBL_FONT_SIZE"), fontGroup_);
    size_ = new QComboBox(fontGroup_);
    size_->setObjectName(QStringLiteral("size"));
    size_->setEditable(true);
    size_->lineEdit()->setMaxLength(32);
    auto *fg = new QGridLayout(fontGroup_);
    fg->addWidget(faceLabel_, 0, 0);
    fg->addWidget(face_, 0, 1);
    fg->addWidget(sizeLabel_, 1, 0);
    fg->addWidget(size_, 1, 1);

    displayGroup_ = new QGroupBox(ui_ex("PREFS_LBL_DISPLAY"), this);
    syntax_ = check(displayGroup_, "syntaxColor", "PREFS_DOEDIT_CHK_SYNTAX_HIGHLIGHTING");
    lineNo_ = check(displayGroup_, "showLineNo", "PREFS_DOEDIT_CHK_LINE_NUMBERS");
    fold_ = check(displayGroup_, "foldCode", "PREFS_DOEDIT_CHK_CODE_FOLDING");
    bookmarks_ = check(displayGroup_, "margin", "PREFS_DOEDIT_CHK_BOOKMARKS");
    highlight_ = check(displayGroup_, "highlightLine", "PREFS_DOEDIT_CHK_HIGHLIGHT_CURRENT_LINE");
    indentGuideBox_ = check(displayGroup_, "indentGuide", "PREFS_DOEDIT_CHK_INDENT_GUIDE");
    pageGuide_ = check(displayGroup_, "vGuild", "PREFS_DOEDIT_CHK_PAGE_GUIDE.WIN");
    guideCols_ = new GuiNumberField(1, 400, displayGroup_);
    guideCols_->setObjectName(QStringLiteral("vGuildCols"));
    wrap_ = check(displayGroup_, "wrapLine", "PREFS_DOEDIT_CHK_WRAP_LINES");
    wrapVisual_ = check(displayGroup_, "wrapLineVisual", "PREFS_DOEDIT_CHK_WRAP_VISUAL");
    auto *dg = new QGridLayout(displayGroup_);
    // Counts the grid rows: the six boxes take rows 0 to 5, the page guide and its column field
    // share row 6, and the two wrapping boxes take 7 and 8.
    int r = 0;
    for (QCheckBox *c : {syntax_, lineNo_, fold_, bookmarks_, highlight_, indentGuideBox_})
        dg->addWidget(c, r++, 0, 1, 2);
    dg->addWidget(pageGuide_, r, 0);
    dg->addWidget(guideCols_, r++, 1);
    dg->addWidget(wrap_, r++, 0, 1, 2);
    wrapVisual_->setContentsMargins(16, 0, 0, 0);
    dg->addWidget(wrapVisual_, r++, 0, 1, 2);

    indentGroup_ = new QGroupBox(ui_ex("PREFS_DOEDIT_LBL_INDENTATION"), this);
    tab_ = new GuiNumberField(1, 64, indentGroup_);
    tab_->setObjectName(QStringLiteral("tabWidth"));
    spacesLabel_ = new QLabel(ui_ex("PREFS_DOEDIT_LBL_SPACES_PER_TAB"), indentGroup_);
    autoIndentBox_ = check(indentGroup_, "autoIndent", "PREFS_DOEDIT_CHK_AUTO_INDENT");
    auto *ig = new QGridLayout(indentGroup_);
    ig->addWidget(tab_, 0, 0);
    ig->addWidget(spacesLabel_, 0, 1);
    ig->addWidget(autoIndentBox_, 1, 0, 1, 2);

    restore_ = new QPushButton(ui_ex("PREFS_DOEDIT_BTN_RESTORE_DEFAULTS.WIN"), this);
    restore_->setObjectName(QStringLiteral("restoreDefaults"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(fontGroup_);
    lay->addWidget(displayGroup_);
    lay->addWidget(indentGroup_);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(restore_);
    lay->addLayout(row);
    lay->addStretch(1);

    // Runs before the connections below, so the first filling cannot mark the page as changed.
    Initialise();

    for (QCheckBox *c : {syntax_, lineNo_, fold_, bookmarks_, highlight_, indentGuideBox_, pageGuide_, wrap_,
                         wrapVisual_, autoIndentBox_})
        connect(c, &QCheckBox::toggled, this, [this] { ReadBack(); });
    for (QSpinBox *sb : {guideCols_, tab_})
        connect(sb, &QSpinBox::valueChanged, this, [this] { ReadBack(); });
    connect(face_, &QComboBox::currentIndexChanged, this, [this] { FaceChosen(); });
    // Fires for typed text as well as for a size picked from the list.
    connect(size_, &QComboBox::currentTextChanged, this, [this] { SizeChosen(); });
    connect(restore_, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
}

// Copies the members into the controls, the reverse of ReadBack. While filling_ is set, the
// handlers return at once; otherwise the first setChecked would make ReadBack overwrite the
// members still to be shown with the controls' old states.
void CDoEditorOptionPageEdit::Initialise()
{
    filling_ = true;
    syntax_->setChecked(syntaxColor_);
    lineNo_->setChecked(showLineNo_);
    fold_->setChecked(foldCode_);
    bookmarks_->setChecked(margin_);
    highlight_->setChecked(highlightLine_);
    indentGuideBox_->setChecked(indentGuide_);
    pageGuide_->setChecked(vGuild_);
    guideCols_->setValue(vGuildCols_);
    // The column field and the visual wrapping box follow their master boxes here as well as in
    // ReadBack, because ReadBack does nothing during filling.
    guideCols_->setEnabled(vGuild_);
    wrap_->setChecked(wrapLine_);
    wrapVisual_->setChecked(wrapLineVisual_);
    wrapVisual_->setEnabled(wrapLine_);
    tab_->setValue(tabWidth_);
    autoIndentBox_->setChecked(autoIndent_);

    face_->clear();
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    face_->addItems(families);
    const QString face = QString::fromStdString(font_.FaceUtf8());
    // MatchFixedString ignores case, so a stored "courier new" finds the installed "Courier New".
    int i = face_->findText(face, Qt::MatchFixedString);
    if (i < 0) {
        // A face not installed is still shown as the box's text.
        face_->insertItem(0, face);
        i = 0;
    }
    face_->setCurrentIndex(i);
    filling_ = false;
    FillFontSizes();
}

// Rebuilds the size list for the current face and shows font_.height again, without changing the
// height itself.
void CDoEditorOptionPageEdit::FillFontSizes()
{
    // The former value is restored at the end instead of false, so a call made while the page is
    // already filling would not end that state early.
    const bool was = filling_;
    filling_ = true;
    size_->clear();
    const QString family = QString::fromStdString(font_.FaceUtf8());
    QList<int> sizes;
    // Only an installed bitmap face has its own list of sizes. A scalable face, one that is not
    // installed, or one reporting no sizes gets the standard sizes.
    if (QFontDatabase::hasFamily(family) && !QFontDatabase::isScalable(family))
        sizes = QFontDatabase::pointSizes(family);
    if (sizes.isEmpty())
        for (int n : STANDARD_SIZES)
            sizes.append(n);
    for (int n : sizes)
        if (size_->findText(QString::number(n)) < 0)
            size_->addItem(QString::number(n));
    const QString cur = QString::asprintf("%i", (int)font_.height);
    const int i = size_->findText(cur);
    // A height outside the list stays visible as edited text: 13 points with a scalable face
    // matches no entry, so "13" is put in the edit field.
    if (i >= 0)
        size_->setCurrentIndex(i);
    else
        size_->setEditText(cur);
    filling_ = was;
}

void CDoEditorOptionPageEdit::FaceChosen()
{
    // The face is not taken over while the size box is empty, and the page is not marked as
    // changed either.
    if (filling_ || face_->currentIndex() < 0 || size_->currentText().isEmpty())
        return;
    font_.SetFace(face_->currentText().toStdString());
    // The new face may offer other sizes. The list is refilled with filling_ set, so clearing the
    // box does not reach SizeChosen and the chosen height is kept.
    FillFontSizes();
    SetModified();
}

void CDoEditorOptionPageEdit::SizeChosen()
{
    if (filling_)
        return;
    const std::string t = size_->currentText().toStdString();
    // Clearing the box in order to type another size passes through empty text, which leaves the
    // previous height in force.
    if (t.empty())
        return;
    // The leading integer of the text; none, or a size the editor cannot
    // show (past the range of an int too), gives 0, the font's own default.
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    // The range is tested before the cast because narrowing could turn a huge number into a
    // plausible one: 4294967306 would become 10. The box keeps the text as typed, even when the
    // height stored is 0.
    font_.height = n >= INT32_MIN && n <= INT32_MAX ? doedit_sound_font_points((int32_t)n) : 0;
    SetModified();
}

// One handler serves all boxes and number fields: it reads every control again, whichever one
// changed, so a new control must be added both here and in Initialise.
void CDoEditorOptionPageEdit::ReadBack()
{
    if (filling_)
        return;
    syntaxColor_ = syntax_->isChecked();
    showLineNo_ = lineNo_->isChecked();
    foldCode_ = fold_->isChecked();
    margin_ = bookmarks_->isChecked();
    highlightLine_ = highlight_->isChecked();
    indentGuide_ = indentGuideBox_->isChecked();
    vGuild_ = pageGuide_->isChecked();
    vGuildCols_ = guideCols_->value();
    wrapLine_ = wrap_->isChecked();
    wrapLineVisual_ = wrapVisual_->isChecked();
    tabWidth_ = tab_->value();
    autoIndent_ = autoIndentBox_->isChecked();
    // A disabled control keeps its value, which is still read and stored, so switching the guide
    // or wrapping on again brings the earlier choice back.
    guideCols_->setEnabled(vGuild_);
    wrapVisual_->setEnabled(wrapLine_);
    SetModified();
}

// Resets only the working copies and the controls; the stored settings change when the page is
// applied.
void CDoEditorOptionPageEdit::RestoreDefaults()
{
    font_.SetFace("Courier New");
    font_.height = 10;
    font_.italic = 0;
    font_.weight = 400;
    tabWidth_ = 4;
    autoIndent_ = 1;
    syntaxColor_ = 1;
    showLineNo_ = 1;
    wrapLine_ = 0;
    wrapLineVisual_ = 1;
    margin_ = 1;
    foldCode_ = 1;
    caretStyle_ = 0;
    vGuild_ = 1;
    vGuildCols_ = 80;
    indentGuide_ = 0;
    highlightLine_ = 1;
    Initialise();
    // Needed explicitly, because Initialise holds back the handlers that would otherwise have
    // marked the page.
    SetModified();
}

bool CDoEditorOptionPageEdit::OnApply()
{
    // An untouched page writes nothing, so it cannot replace settings changed elsewhere since the
    // sheet opened.
    if (!changed_)
        return true;
    DoEditorSettings &s = DoEditorSettings::Instance();
    s.LogFont = font_;
    s.SyntaxColor = syntaxColor_;
    s.AutoIndent = autoIndent_;
    s.Margin = margin_;
    s.ShowLineNo = showLineNo_;
    s.WrapLine = wrapLine_;
    s.WrapLineVisual = wrapLineVisual_;
    s.FoldCode = foldCode_;
    s.TabWidth = tabWidth_;
    s.CaretStyle = caretStyle_;
    s.VGuild = vGuild_;
    s.VGuildCols = vGuildCols_;
    s.IndentGuide = indentGuide_;
    s.HighlightLine = highlightLine_;
    // Called after all settings are stored, since both calls take no arguments and have only the
    // shared settings to work from.
    gui_doedit_reapply_all();
    gui_doedit_apply_settings();
    // With the mark cleared, pressing OK straight after Apply does not write this page a second
    // time.
    changed_ = false;
    return true;
}

// ---- Project Manager ------------------------------------------------------

CDoEditorOptionProj::CDoEditorOptionProj(QWidget *parent) : CDoEditorOptionPage(parent)
{
    setObjectName(QStringLiteral("doeditOptionsProject"));
    setWindowTitle(ui_ex("PREFS_DOEDIT_TAB_PROJ_MANAGER.WIN"));
    excludeDot_ = DoEditorSettings::Instance().ExcludeDot;

    auto *layout = new QGroupBox(ui_ex("PREFS_DOEDIT_PROJ_LBL_LAYOUT_N_SIZE.WIN"), this);
    auto *label = new QLabel(ui_ex("PREFS_DOEDIT_PROJ_LBL_RESTORE_LAYOUT_N_SIZE.WIN"), layout);
    label->setWordWrap(true);
    restore_ = new QPushButton(ui_ex("BTN_RESTORE"), layout);
    restore_->setObjectName(QStringLiteral("restoreLayout"));
    auto *ll = new QHBoxLayout(layout);
    ll->addWidget(label, 1);
    ll->addWidget(restore_);

    auto *add = new QGroupBox(ui_ex("PREFS_DOEDIT_PROJ_LBL_ADD_DIR.WIN"), this);
    exclude_ = check(add, "excludeDot", "PREFS_DOEDIT_PROJ_CHK_EXCLUDE_DOT.WIN");
    // Set before the connection is made below, so loading the stored value does not mark the page
    // as changed.
    exclude_->setChecked(excludeDot_ == 1);
    auto *al = new QVBoxLayout(add);
    al->addWidget(exclude_);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(layout);
    lay->addWidget(add);
    lay->addStretch(1);

    connect(exclude_, &QCheckBox::toggled, this, [this](bool on) {
        excludeDot_ = on ? 1 : 0;
        SetModified();
    });
    // Acts at once on the open frames, not through Apply.
    connect(restore_, &QPushButton::clicked, this, [] {
        // The hook is optional; while none is installed the button does nothing.
        if (doedit_options_hooks.restore_project_layout)
            doedit_options_hooks.restore_project_layout();
    });
}

bool CDoEditorOptionProj::OnApply()
{
    // The mark stays, so a later Apply writes the value again.
    if (changed_)
        DoEditorSettings::Instance().ExcludeDot = excludeDot_;
    return true;
}

// ---- Advanced -------------------------------------------------------------

CDoEditorOptionAdvanced::CDoEditorOptionAdvanced(QWidget *parent) : CDoEditorOptionPage(parent)
{
    setObjectName(QStringLiteral("doeditOptionsAdvanced"));
    setWindowTitle(ui_ex("PREFS_DOEDIT_TAB_ADVANCED"));
    const DoEditorSettings &s = DoEditorSettings::Instance();
    autoSave_ = s.AutoSave;
    normFile_ = s.NormEOLOldFile;
    normType_ = s.NormEOLOldType;
    editDofile_ = winpref_int("global", "edit_dofile_default", 1) != 0;
    // The stored preference is the negative of the box. Only a stored 1 turns the prompt off; a
    // missing value, text that is no integer, or another number leaves it on.
    promptNotUtf8_ = winpref_int("DoEditor", "DoNotPromptNoUTF8", 0) != 1;

    auto *open = new QGroupBox(ui_ex("PREFS_DOEDIT_LBL_OPEN_AND_SAVE"), this);
    openInEditor_ = check(open, "openInEditor", "PREFS_DOEDIT_CHK_OPEN_DOFILE_IN_EDITOR.WIN");
    autoSaveBox_ = check(open, "autoSave", "PREFS_DOEDIT_CHK_AUTOSAVE");
    prompt_ = check(open, "promptNotUtf8", "PREFS_DOEDIT_CHK_PROMPT_NOT_UTF8");
    auto *ol = new QVBoxLayout(open);
    ol->addWidget(openInEditor_);
    ol->addWidget(autoSaveBox_);
    ol->addWidget(prompt_);

    auto *eol = new QGroupBox(ui_ex("PREFS_DOEDIT_LBL_LINE_ENDINGS"), this);
    auto *txt = new QLabel(ui_ex("PREFS_DOEDIT_LBL_LINE_ENDINGS_NORMALIZE_TXT"), eol);
    txt->setWordWrap(true);
    normalize_ = check(eol, "normalize", "PREFS_DOEDIT_CHK_NORMALIZE");
    winEol_ = new QRadioButton(ui_ex("PREFS_DOEDIT_RAD_WINDOWS_EOL"), eol);
    winEol_->setObjectName(QStringLiteral("windowsEol"));
    unixEol_ = new QRadioButton(ui_ex("PREFS_DOEDIT_RAD_UNIX_EOL"), eol);
    unixEol_->setObjectName(QStringLiteral("unixEol"));
    auto *el = new QVBoxLayout(eol);
    el->addWidget(txt);
    el->addWidget(normalize_);
    winEol_->setContentsMargins(16, 0, 0, 0);
    unixEol_->setContentsMargins(16, 0, 0, 0);
    el->addWidget(winEol_);
    el->addWidget(unixEol_);

    restore_ = new QPushButton(ui_ex("PREFS_DOEDIT_BTN_RESTORE_DEFAULTS.WIN"), this);
    restore_->setObjectName(QStringLiteral("restoreDefaults"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(open);
    lay->addWidget(eol);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(restore_);
    lay->addLayout(row);
    lay->addStretch(1);

    Initialise();
    for (QCheckBox *c : {openInEditor_, autoSaveBox_, prompt_, normalize_})
        connect(c, &QCheckBox::toggled, this, [this] { ReadBack(); });
    // The radios use clicked, which fires for the user but not for setChecked, so filling the page
    // leaves normType_ alone. The stored values are 0 for Windows and 2 for Unix line endings.
    connect(winEol_, &QRadioButton::clicked, this, [this] {
        normType_ = 0;
        SetModified();
    });
    connect(unixEol_, &QRadioButton::clicked, this, [this] {
        normType_ = 2;
        SetModified();
    });
    connect(restore_, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
}

void CDoEditorOptionAdvanced::Initialise()
{
    // The blockers hold the boxes' signals until the function returns. Without them the first
    // setChecked would run ReadBack and replace the remaining members with what the boxes showed
    // before.
    const QSignalBlocker b1(openInEditor_), b2(autoSaveBox_), b3(prompt_), b4(normalize_);
    openInEditor_->setChecked(editDofile_);
    autoSaveBox_->setChecked(autoSave_);
    prompt_->setChecked(promptNotUtf8_);
    normalize_->setChecked(normFile_);
    // A stored type other than 0 and 2 checks neither radio, and it is written back unchanged
    // unless the user picks one.
    winEol_->setChecked(normType_ == 0);
    unixEol_->setChecked(normType_ == 2);
    winEol_->setEnabled(normFile_);
    unixEol_->setEnabled(normFile_);
}

void CDoEditorOptionAdvanced::ReadBack()
{
    editDofile_ = openInEditor_->isChecked();
    autoSave_ = autoSaveBox_->isChecked();
    promptNotUtf8_ = prompt_->isChecked();
    // normType_ is not read here; the radios' own handlers maintain it.
    normFile_ = normalize_->isChecked();
    // The radios keep their choice while disabled.
    winEol_->setEnabled(normFile_);
    unixEol_->setEnabled(normFile_);
    SetModified();
}

void CDoEditorOptionAdvanced::RestoreDefaults()
{
    editDofile_ = 1;
    autoSave_ = 0;
    promptNotUtf8_ = 1;
    normFile_ = 1;
    normType_ = 0;
    // Initialise blocks the boxes' signals, so the page has to be marked as changed separately
    // afterwards.
    Initialise();
    SetModified();
}

bool CDoEditorOptionAdvanced::OnApply()
{
    // Unlike the editor settings, two of this page's values are window preferences, and they too
    // are left alone when nothing was changed.
    if (!changed_)
        return true;
    DoEditorSettings &s = DoEditorSettings::Instance();
    s.AutoSave = autoSave_;
    s.NormEOLOldFile = normFile_;
    s.NormEOLOldType = normType_;
    // Turned round again for storage: a checked box writes 0, which the constructor reads back as
    // checked.
    winpref_put("DoEditor", "DoNotPromptNoUTF8", promptNotUtf8_ ? 0 : 1);
    winpref_put("global", "edit_dofile_default", editDofile_ ? 1 : 0);
    gui_doedit_apply_settings();
    changed_ = false;
    return true;
}

// ---- The sheet ------------------------------------------------------------

CDoEditorOptionsDlg::CDoEditorOptionsDlg(QWidget *parent) : QDialog(parent)
{
    g_sheet = this;
    setObjectName(QStringLiteral("doeditOptionsDlg"));
    setModal(true);
    setWindowTitle(ui_ex("PREFS_DOEDIT_TITLE"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    // The pages are created without a parent; addTab hands them to the tab widget, so they are
    // destroyed together with the sheet.
    general_ = new CDoEditorOptionPageEdit;
    colors_ = new CDoEditorOptionSyntaxHL;
    proj_ = new CDoEditorOptionProj;
    advanced_ = new CDoEditorOptionAdvanced;
    // The order here fixes the page numbers taken by doedit_options_open: 0 General, 1 Colors, 2
    // Project Manager, 3 Advanced. Each tab's caption is the window title its page set in its
    // constructor.
    for (CDoEditorOptionPage *p :
         std::initializer_list<CDoEditorOptionPage *>{general_, colors_, proj_, advanced_})
        tabs_->addTab(p, p->windowTitle());

    ok_ = new QPushButton(ui_ex("BTN_OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(ui_ex("BTN_CANCEL"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    apply_ = new QPushButton(ui_ex("BTN_APPLY"), this);
    apply_->setObjectName(QStringLiteral("apply"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(tabs_);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    row->addWidget(apply_);
    lay->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, &CDoEditorOptionsDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDoEditorOptionsDlg::reject);
    // The result is not needed: the sheet stays open either way, and Apply itself brings a
    // refusing page to the front.
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
}

CDoEditorOptionsDlg::~CDoEditorOptionsDlg()
{
    // Cleared only if it still refers to this sheet, so destroying one sheet cannot erase the
    // record of another.
    if (g_sheet == this)
        g_sheet = nullptr;
}

CDoEditorOptionsDlg *CDoEditorOptionsDlg::Current() { return g_sheet; }

bool CDoEditorOptionsDlg::Apply()
{
    // A number out of its range is said and keeps the sheet open.
    if (!gui_number_fields_check(this))
        return false;
    // Pages are applied in tab order and the first refusal stops the loop. Pages before it have
    // already stored their values and are not rolled back; later ones are not asked.
    for (int i = 0; i < tabs_->count(); ++i) {
        // The unchecked cast requires every tab to be a CDoEditorOptionPage, so no other kind of
        // widget may be added to tabs_.
        auto *p = static_cast<CDoEditorOptionPage *>(tabs_->widget(i));
        if (!p->OnApply()) {
            tabs_->setCurrentIndex(i);
            return false;
        }
    }
    return true;
}

// The OK button ends here; when Apply fails the dialog stays open with the entries intact.
void CDoEditorOptionsDlg::accept()
{
    if (Apply())
        QDialog::accept();
}

// Returns -1 when a sheet is already open, 0 when it was cancelled and 1 after OK. A 0 does not
// mean that nothing changed, because the Apply button may have been used before cancelling.
int doedit_options_open(QWidget *parent, int page)
{
    if (CDoEditorOptionsDlg::Current())
        return -1;
    CDoEditorOptionsDlg dlg(parent);
    // A page number outside the tabs is ignored and the sheet opens on its first page.
    if (page >= 0 && page < dlg.Tabs()->count())
        dlg.Tabs()->setCurrentIndex(page);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    // Repeated here for the whole sheet, since a page may store its values without refreshing the
    // editors, as the Project Manager page does.
    gui_doedit_reapply_all();
    gui_doedit_apply_settings();
    return 1;
}
