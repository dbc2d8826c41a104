// Output Settings, Printer Preferences and the progress box of a print.
// The localised texts come first: their slot table has a member that
// Qt's keyword macros would rename.
#include "ui/textwin/print_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <string>

#include "include/korva/host/prefs.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/win_settings.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_print.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Looks the key up in the "ui_ex" table and decodes buf afterwards, so the text has to fit 512
// bytes with its terminator. The control captions of all three dialogs here come through it.
QString text_of(const char *key)
{
    char buf[512];
    host_text("ui_ex", key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// A text cut to the 80 bytes of the job's fields, on a character boundary.
void take_text(const QString &in, char (&out)[PRINT_TEXT_MAX + 1])
{
    // The limit counts UTF-8 bytes, not characters, so the cut is made on the encoded form. When
    // the limit of 80 falls inside a two-byte character at bytes 79 and 80, b[80] is a
    // continuation byte (binary 10xxxxxx); n steps back to 79, finds the lead byte there and
    // stops, and 79 bytes are copied.
    QByteArray b = in.toUtf8();
    int n = std::min<int>((int)b.size(), PRINT_TEXT_MAX);
    while (n > 0 && n < (int)b.size() && ((unsigned char)b[n] & 0xC0) == 0x80) --n;
    std::memcpy(out, b.constData(), (size_t)n);
    // n is at most PRINT_TEXT_MAX, and the array is one byte longer, so the terminator has a place
    // even for a full text.
    out[n] = '\0';
}

// The slot labels of the colour buttons; slot 3 has none.
const char *const slot_keys[8] = {nullptr,
                                  "PREFS_LBL_RESULTS.WIN",
                                  "PREFS_LBL_STANDARD.WIN",
                                  nullptr,
                                  "PREFS_LBL_ERROR.WIN",
                                  "PREFS_LBL_INPUT.WIN",
                                  "PREFS_LBL_LINK.WIN",
                                  "PREFS_LBL_HILITE.WIN"};

// The 16 custom colours of the colour chooser, kept to the end.
QColor custom_colors[16];
// False until the first colour chooser runs, which then fills the array with white. Both are
// shared by every Printer Preferences dialog, so custom colours outlast the dialog in which they
// were mixed.
bool custom_colors_set = false;

QColor pen_color(const textwin_pen &p) { return QColor(p.red, p.green, p.blue); }

}  // namespace

// Shows the job's texts and flags in the controls. They are written back only in accept, but the
// preferences button opens a dialog that changes the same job directly. The job has to outlive the
// dialog.
PrintSettingsDialog::PrintSettingsDialog(print_job *job, QWidget *owner) : QDialog(owner), job_(job)
{
    setObjectName("Settings");
    setWindowTitle(text_of("PRINT_SETTINGS_TITLE.WIN"));
    auto *form = new QFormLayout;
    header = new QLineEdit(QString::fromUtf8(job->header));
    name = new QLineEdit(QString::fromUtf8(job->name));
    project = new QLineEdit(QString::fromUtf8(job->project));
    header->setObjectName("header");
    name->setObjectName("name");
    project->setObjectName("project");
    // This limit counts UTF-16 units while the job's fields count bytes. Eighty two-byte letters
    // fit the control but need 160 bytes, so take_text still has to cut them, here to 40 letters.
    for (QLineEdit *e : {header, name, project}) e->setMaxLength(PRINT_TEXT_MAX);
    form->addRow(text_of("PRINT_LBL_HEADER"), header);
    form->addRow(text_of("PRINT_LBL_NAME"), name);
    form->addRow(text_of("PRINT_LBL_PROJECT"), project);
    lines = new QCheckBox(text_of("PRINT_CHK_PRINT_LINE_NUMBERS"));
    do_header = new QCheckBox(text_of("PRINT_CHK_PRINT_HEADER"));
    logo = new QCheckBox(text_of("PRINT_CHK_PRINT_LOGO"));
    lines->setObjectName("dolines");
    do_header->setObjectName("doheader");
    logo->setObjectName("dologo");
    lines->setChecked(job->print_line_numbers);
    do_header->setChecked(job->print_header);
    logo->setChecked(job->print_logo);
    connect(do_header, &QCheckBox::toggled, this, &PrintSettingsDialog::enable_edits);
    connect(logo, &QCheckBox::toggled, this, &PrintSettingsDialog::enable_edits);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(text_of("BTN_OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(text_of("BTN_CANCEL"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    prefs = buttons->addButton(text_of("PRINT_BTN_PREFS.WIN"), QDialogButtonBox::ActionRole);
    prefs->setObjectName("prefs");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This dialog takes no input while Printer Preferences runs, so job_ is edited from one place
    // at a time. The return value is not needed: on Cancel the nested call has already put its own
    // values back.
    connect(prefs, &QPushButton::clicked, this, [this] {
        setEnabled(false);
        textwin_printer_prefs(job_, this);
        setEnabled(true);
        activateWindow();
    });
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(lines);
    box->addWidget(do_header);
    box->addWidget(logo);
    box->addWidget(buttons);
    // The boxes were checked before their signals were connected, so the edits' first enabled
    // state has to be set by hand.
    enable_edits();
    header->setFocus();
}

// The header text follows the header box; name and project both follow the logo box. A disabled
// edit keeps its text, and accept stores it all the same, so switching a block off does not lose
// what was typed for it.
void PrintSettingsDialog::enable_edits()
{
    header->setEnabled(do_header->isChecked());
    name->setEnabled(logo->isChecked());
    project->setEnabled(logo->isChecked());
}

void PrintSettingsDialog::accept()
{
    take_text(header->text(), job_->header);
    take_text(name->text(), job_->name);
    take_text(project->text(), job_->project);
    job_->print_line_numbers = lines->isChecked();
    job_->print_header = do_header->isChecked();
    job_->print_logo = logo->isChecked();
    // The call gets nothing but the job, so the fields above have to be filled before it.
    print_save_output_settings(job_);
    QDialog::accept();
}

// Runs the dialog modally and turns its result into 0 or -1. The whole job is copied beforehand,
// but just the three texts and three flags are taken from the copy.
int print_settings_run(print_job *job, QWidget *owner)
{
    // What Cancel puts back.
    const print_job saved_flags_of = *job;
    PrintSettingsDialog dlg(job, owner);
    if (dlg.exec() == QDialog::Accepted) return 0;
    // Restored field by field, not by assigning the whole copy: font, scheme and margins confirmed
    // in Printer Preferences during this dialog stay in force although Output Settings itself was
    // cancelled.
    std::memcpy(job->header, saved_flags_of.header, sizeof job->header);
    std::memcpy(job->name, saved_flags_of.name, sizeof job->name);
    std::memcpy(job->project, saved_flags_of.project, sizeof job->project);
    job->print_line_numbers = saved_flags_of.print_line_numbers;
    job->print_header = saved_flags_of.print_header;
    job->print_logo = saved_flags_of.print_logo;
    return -1;
}

PrinterPrefsDialog::PrinterPrefsDialog(print_job *job, QWidget *owner) : QDialog(owner), job_(job)
{
    setObjectName("Prprefs");
    setWindowTitle(text_of("PREFS_PRINTER_TITLE"));
    auto *margins = new QGroupBox(text_of("PREFS_LBL_MARGINS"));
    auto *mform = new QFormLayout(margins);
    const char *labels[4] = {"PREFS_LBL_MARGINS_LEFT", "PREFS_LBL_MARGINS_RIGHT", "PREFS_LBL_MARGINS_TOP",
                             "PREFS_LBL_MARGINS_BOTTOM"};
    const char *names[4] = {"dleft", "dright", "dtop", "dbottom"};
    // Has to come before the values are taken from the job, so that the fields show the margins
    // this call leaves there.
    print_read_margins(job);
    const double values[4] = {job->dleft, job->dright, job->dtop, job->dbottom};
    for (int k = 0; k < 4; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", values[k]);
        margin[k] = new QLineEdit(QString::fromUtf8(buf));
        margin[k]->setObjectName(names[k]);
        mform->addRow(text_of(labels[k]), margin[k]);
    }
    scheme = new QComboBox;
    scheme->setObjectName("scheme");
    for (const char *n : textwin_prn_scheme_names) scheme->addItem(QString::fromUtf8(n));
    // Set before the signal is connected, so opening the dialog neither writes the scheme back nor
    // runs refresh while the colour controls are still missing.
    scheme->setCurrentIndex(job->scheme.scheme);
    connect(scheme, &QComboBox::currentIndexChanged, this, [this](int n) {
        // The index selects one of four schemes, 0 to 3. The combo box reports -1 when nothing is
        // selected; that and anything above 3 become 0, which keeps the later schemes[] accesses
        // in range.
        job_->scheme.scheme = n < 0 || n > 3 ? 0 : n;
        refresh();
    });
    font = new QPushButton(text_of("BTN_FONT"));
    font->setObjectName("font");
    connect(font, &QPushButton::clicked, this, [this] {
        setEnabled(false);
        bool ok = false;
        // The chooser starts from the font as the screen shows it, and its result goes straight
        // into the job. It is stored for good only by accept; textwin_printer_prefs puts the old
        // font back on Cancel.
        const QFont f = QFontDialog::getFont(&ok, gui_font_as_shown(textwin_qfont(job_->logfont)), this, QString(),
                                             QFontDialog::MonospacedFonts);
        if (ok) job_->logfont = textwin_logfont(f);
        setEnabled(true);
    });
    auto *grid = new QGridLayout;
    int row = 0;
    for (int slot = 1; slot < 8; ++slot) {
        // A slot without a label gets no controls, and its pointers stay null, which refresh and
        // choose_color test for. The row is counted separately so that no gap appears: slots 1, 2
        // and 4 land in rows 0, 1 and 2.
        if (!slot_keys[slot]) continue;
        color[slot] = new QPushButton(text_of(slot_keys[slot]));
        color[slot]->setObjectName(QStringLiteral("color%1").arg(slot));
        swatch[slot] = new QLabel;
        swatch[slot]->setFixedSize(24, 16);
        swatch[slot]->setAutoFillBackground(true);
        bold[slot] = new QCheckBox(text_of("PREFS_CHK_BOLD"));
        bold[slot]->setObjectName(QStringLiteral("bold%1").arg(slot));
        grid->addWidget(color[slot], row, 0);
        grid->addWidget(swatch[slot], row, 1);
        grid->addWidget(bold[slot], row, 2);
        connect(color[slot], &QPushButton::clicked, this, [this, slot] { choose_color(slot); });
        // The scheme is looked up when the box is toggled, not when the handler is made, so the
        // flag goes to whichever scheme is selected at that moment.
        connect(bold[slot], &QCheckBox::toggled, this, [this, slot](bool on) {
            job_->scheme.schemes[job_->scheme.scheme].pen[slot].bold = on;
        });
        if (slot >= 6) {
            underline[slot] = new QCheckBox(text_of("PREFS_CHK_UNDERLINE"));
            underline[slot]->setObjectName(QStringLiteral("underline%1").arg(slot));
            grid->addWidget(underline[slot], row, 3);
            connect(underline[slot], &QCheckBox::toggled, this, [this, slot](bool on) {
                job_->scheme.schemes[job_->scheme.scheme].pen[slot].underline = on;
            });
        }
        ++row;
    }
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(text_of("BTN_OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(text_of("BTN_CANCEL"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addWidget(margins);
    auto *sform = new QFormLayout;
    sform->addRow(text_of("PREFS_LBL_COLOR_SCHEME"), scheme);
    box->addLayout(sform);
    box->addWidget(font);
    box->addLayout(grid);
    box->addWidget(buttons);
    // Needs all the controls above: it loads the flags and swatch colours of the selected scheme,
    // which the loop left unset.
    refresh();
    margin[0]->setFocus();
}

void PrinterPrefsDialog::refresh()
{
    const int n = job_->scheme.scheme;
    // Schemes 0 and 1 are fixed, 2 and 3 can be edited. textwin_printer_prefs relies on this when
    // it backs up only the pens of 2 and 3.
    const bool custom = n > 1;
    const textwin_scheme &s = job_->scheme.schemes[n];
    for (int slot = 1; slot < 8; ++slot) {
        if (!color[slot]) continue;
        {
            // Without the blocker, loading a flag that differs from the box would run the toggled
            // handler as if the user had clicked.
            const QSignalBlocker b1(bold[slot]);
            bold[slot]->setChecked(s.pen[slot].bold);
        }
        if (underline[slot]) {
            const QSignalBlocker b2(underline[slot]);
            underline[slot]->setChecked(s.pen[slot].underline);
            underline[slot]->setEnabled(custom);
        }
        color[slot]->setEnabled(custom);
        bold[slot]->setEnabled(custom);
        QPalette pal = swatch[slot]->palette();
        // The label fills its own background, so changing the Window colour of its palette is
        // enough to repaint the swatch.
        pal.setColor(QPalette::Window, pen_color(s.pen[slot]));
        swatch[slot]->setPalette(pal);
    }
}

void PrinterPrefsDialog::choose_color(int slot)
{
    // The method is public and takes any number, so slots outside 1 to 7 and the slot without a
    // button are turned away before pen[] is indexed.
    if (slot < 1 || slot > 7 || !color[slot]) return;
    if (!custom_colors_set) {
        for (int i = 0; i < 16; ++i) custom_colors[i] = Qt::white;
        custom_colors_set = true;
    }
    // Qt's chooser holds its custom colours itself. They are handed over before it opens and
    // fetched back afterwards, even when it was cancelled, so a colour mixed but not chosen is
    // kept too.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, custom_colors[i]);
    textwin_pen &p = job_->scheme.schemes[job_->scheme.scheme].pen[slot];
    const QColor c = QColorDialog::getColor(pen_color(p), this);
    for (int i = 0; i < 16; ++i) custom_colors[i] = QColorDialog::customColor(i);
    // An invalid colour means the chooser was cancelled; the pen stays as it was.
    if (!c.isValid()) return;
    // p refers to the pen inside the job, so the change is in force at once and refresh only has
    // to redraw it.
    p.red = c.red(), p.green = c.green(), p.blue = c.blue();
    refresh();
}

void PrinterPrefsDialog::accept()
{
    // Font and scheme are stored first and do not depend on the margins: they are kept even when
    // the margins below are turned down.
    host_win_save_font(job_->section, &job_->logfont);
    textwin_scheme_apply(&job_->scheme);
    double *fields[4] = {&job_->dleft, &job_->dright, &job_->dtop, &job_->dbottom};
    const double before[4] = {job_->dleft, job_->dright, job_->dtop, job_->dbottom};
    for (int k = 0; k < 4; ++k) print_margin_text(margin[k]->text().toUtf8().constData(), fields[k]);
    // Margins that leave the page no line or no column are not taken: the
    // margins stay as they were.
    if (job_->printer) {
        // The measuring is done on a copy, so the character width and line height found for the
        // screen's resolution do not end up in the real job.
        print_job probe = *job_;
        probe.printer = job_->printer;
        const QScreen *s = QGuiApplication::primaryScreen();
        const int sy = s ? qRound(s->logicalDotsPerInchY()) : 96;
        // If the font cannot be measured, the check is skipped and the margins stand as
        // print_margin_text left them.
        if (print_measure(&probe, sy, sy)) {
            const QRect r = job_->printer->pageLayout().paintRectPixels(job_->printer->resolution());
            // The order here is left, top, right, bottom, unlike fields and before, which run
            // left, right, top, bottom.
            const double inches[4] = {job_->dleft, job_->dtop, job_->dright, job_->dbottom};
            print_geometry g;
            const int dpi = job_->printer->resolution();
            // One margin too large takes all four back. The page size and both dpi arguments use
            // the printer's resolution, so inches and pixels agree.
            if (!print_layout(inches, dpi, dpi, r.width(), r.height(), probe.char_width, probe.line_height, &g))
                for (int k = 0; k < 4; ++k) *fields[k] = before[k];
        }
    }
    const char *keys[4] = {"dleft", "dright", "dtop", "dbottom"};
    for (int k = 0; k < 4; ++k) {
        char buf[64];
        // Written after the check, so margins that were turned down are never saved. The text
        // keeps three decimals: 0.12345 in the job is saved as 0.123.
        std::snprintf(buf, sizeof buf, "%.3f", *fields[k]);
        host_pref_set(job_->section, keys[k], buf);
    }
    QDialog::accept();
}

// The dialog changes scheme, pens and font in the job while it is open, so the old values are
// copied before it is built, and so before its constructor calls print_read_margins.
int textwin_printer_prefs(print_job *job, QWidget *owner)
{
    // What Cancel puts back.
    const int scheme = job->scheme.scheme;
    const double margins[4] = {job->dleft, job->dright, job->dtop, job->dbottom};
    const textwin_scheme custom2 = job->scheme.schemes[2], custom3 = job->scheme.schemes[3];
    const win_logfont font = job->logfont;
    PrinterPrefsDialog dlg(job, owner);
    if (dlg.exec() == QDialog::Accepted) return 0;
    job->scheme.scheme = scheme;
    job->dleft = margins[0], job->dright = margins[1], job->dtop = margins[2], job->dbottom = margins[3];
    job->scheme.schemes[2] = custom2;
    job->scheme.schemes[3] = custom3;
    job->logfont = font;
    // accept applies the scheme on OK; here the restored one is applied in its place.
    textwin_scheme_apply(&job->scheme);
    return -1;
}

// The box is a window of its own: a child of the owner would be disabled
// with it while the document is sent, and Cancel could not be pressed.
PrintProgressBox::PrintProgressBox(print_job *job, QWidget *owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), job_(job)
{
    // The owner serves only to place the box. With no parent to delete it, the box lives until
    // print_progress_close.
    if (owner) move(owner->geometry().center() - rect().center());
    setObjectName("PrintDlgBox");
    setWindowTitle(text_of("PRINT_LBL_PRINTING.WIN"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    status = new QLabel;
    status->setObjectName("status");
    hint = new QLabel(text_of("PRINT_LBL_CANCEL_HINT.WIN"));
    hint->setObjectName("hint");
    cancel = new QPushButton(text_of("BTN_CANCEL"));
    cancel->setObjectName("cancel");
    // Only sets a flag, which the printing code has to look at; the click arrives only while
    // events are processed. The box is hidden, not deleted, because job->progress still points to
    // it.
    connect(cancel, &QPushButton::clicked, this, [this] {
        job_->cancelled = 1;
        if (job_->owner) job_->owner->setEnabled(true);
        hide();
    });
    auto *box = new QVBoxLayout(this);
    box->addWidget(status);
    box->addWidget(hint);
    box->addWidget(cancel);
}

void PrintProgressBox::closeEvent(QCloseEvent *e)
{
    // The box closes only through Cancel.
    e->ignore();
}

void print_progress_open(print_job *job)
{
    // Removes a box left from an earlier call, so a job has at most one and none leaks.
    print_progress_close(job);
    job->progress = new PrintProgressBox(job, job->owner);
    job->progress->setModal(false);
    job->progress->show();
}

void print_progress_status(print_job *job, bool starting)
{
    // Without a box this does nothing, so a job that never opened one can make the same calls.
    if (!job->progress) return;
    job->progress->status->setText(text_of(starting ? "PRINT_LBL_PRINTING_IN_PROGRESS.WIN" : "PRINT_LBL_SENDING.WIN"));
    // Once the document has ended and is being sent, Cancel no longer applies: the button is
    // disabled and the hint about it removed.
    if (!starting) {
        job->progress->cancel->setEnabled(false);
        job->progress->hint->clear();
    }
}

void print_progress_close(print_job *job)
{
    // Deleting a null pointer does nothing, so closing twice or without opening is allowed.
    // Clearing the pointer is what lets print_progress_status see that the box is gone.
    delete job->progress;
    job->progress = nullptr;
}
