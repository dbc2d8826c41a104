// The lookup dialogs.
#include "ui/viewer/viewer_lookup.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "include/korva/host/quote.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/viewer.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_chooser.h"
#include "ui/viewer/viewer_record.h"

// Shared by the lookup dialogs and the link executor for as long as the program runs. Each dialog
// starts from the text kept here and writes it back once accepted, so the next one opens with the
// last entry. The executor also reads the keywords and the net choice, and lends the file field an
// open log's name for one dialog.
viewer_lookup_state viewer_lookup;

namespace {

// Applied twice: the edit field counts characters, while edit_text() counts UTF-8 bytes. A text of
// 200 two-byte letters fits the field but has 400 bytes and is shortened when read.
constexpr int TEXT_MAX = 255;

QString ui_ex(const char *key)
{
    char buf[512];
    host_text("ui_ex", key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// A record without a frame, or no record at all, puts the dialog over the main window.
QWidget *owner_of(viewer_tw *w) { return w && w->frame ? w->frame : gui_main_frame(); }

// A function set in viewer_lookup.run takes the place of exec(). It must return a QDialog result
// code, as the callers compare it with QDialog::Accepted.
int run_dialog(QDialog *d) { return viewer_lookup.run ? viewer_lookup.run(d) : d->exec(); }

std::string edit_text(QLineEdit *e)
{
    std::string t = e->text().toStdString();
    viewer_cut_utf8(&t, TEXT_MAX);
    return t;
}

// The generic dialog: title, label, the remembered text, OK, Cancel and
// Browse (0 none, 1 a file, 2 a folder); with disable_others the program's
// other windows are disabled while it is up. True with the cleaned text
// kept.
bool generic(viewer_tw *w, const char *title, const char *label, std::string *remembered, int browse,
             const char *object_name, bool disable_others = false)
{
    // The dialog lives on the stack and owns its widgets, so the edit field has to be read before
    // this function returns.
    QDialog d(owner_of(w));
    d.setObjectName(object_name);
    d.setWindowTitle(ui_ex(title));
    auto *lay = new QVBoxLayout(&d);
    auto *lbl = new QLabel(ui_ex(label), &d);
    auto *edit = new QLineEdit(QString::fromStdString(*remembered), &d);
    edit->setObjectName("edit");
    edit->setMaxLength(TEXT_MAX);
    // With the old text selected, typing replaces it and OK alone uses it again.
    edit->selectAll();
    lbl->setBuddy(edit);
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    if (browse) {
        auto *b = new QPushButton(ui_ex("BTN_BROWSE"), &d);
        b->setObjectName("browse");
        row->addWidget(b);
        // The button stays connected only while the dialog exists, so capturing it by reference is
        // sound. Cancelling the chooser leaves the typed text as it was.
        QObject::connect(b, &QPushButton::clicked, [&d, edit, browse] {
            std::string path;
            if (browse == 1 ? viewer_browse_file(&path, &d) : viewer_browse_folder(&path, &d))
                edit->setText(QString::fromStdString(path));
        });
    }
    auto *buttons = new QDialogButtonBox(&d);
    buttons->addButton(ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addWidget(lbl);
    lay->addLayout(row);
    lay->addWidget(buttons);
    edit->setFocus();
    if (disable_others) gui_modal_windows(&d, 1, 1);
    const int result = run_dialog(&d);
    // Has to run before the result is examined, or a cancelled dialog would leave the other
    // windows disabled.
    if (disable_others) gui_modal_windows(&d, 0, 1);
    if (result != QDialog::Accepted) return false;
    std::string clean;
    // Text of blanks alone counts as a cancel, and the remembered text keeps its former value.
    if (!viewer_lookup_clean(edit_text(edit), &clean)) return false;
    *remembered = clean;
    return true;
}

// The typed text as one string token of the link's text (the quoting
// rule's: plain double quotes, or compound quotes around a text that holds
// a double quote). The page's command parses its text without macro
// expansion, so the text goes in unescaped and the page reads it back as
// typed. False, after the box that says why, for a text no token carries
// whole.
bool token_of(viewer_tw *w, const std::string &typed, std::string *token)
{
    if (host_quote_literal(typed, *token) == 0) return true;
    gui_unquotable_text_box(owner_of(w), typed);
    return false;
}

// The host is asked for the address once, at first use; after that the last accepted entry is
// kept. The result is a reference so that generic() can write the new entry through it. The net
// and update dialogs share this one value.
std::string &site()
{
    if (!viewer_lookup.site_set) {
        viewer_lookup.site = host_viewer_site_url();
        viewer_lookup.site_set = true;
    }
    return viewer_lookup.site;
}

}  // namespace

// Strips blanks at both ends and then one pair of surrounding double quotes, because the callers
// add quotes themselves. A typed "my file" with its quotes becomes my file, while a lone quote
// mark is kept. Blanks just inside the quotes survive, as the trimming comes first.
bool viewer_lookup_clean(const std::string &typed, std::string *out)
{
    const size_t a = typed.find_first_not_of(' ');
    if (a == std::string::npos) return false;
    const size_t b = typed.find_last_not_of(' ');
    std::string t = typed.substr(a, b - a + 1);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    *out = t;
    return true;
}

// Words such as linear regression go into the link as typed, while a text like a, b is turned into
// one token.
bool viewer_lookup_words(viewer_tw *w, const std::string &typed, std::string *words)
{
    // A comma would start the options, a quote mark or a control byte
    // would break the text: such words go as one token, which the page
    // takes without its quotes.
    bool plain = typed.find_first_of(",\"`") == std::string::npos;
    // The bytes must be unsigned here. With a signed char the bytes of a non-ASCII letter would be
    // negative, fall below 0x20 and force the words into a token.
    for (unsigned char c : typed)
        if (c < 0x20 || c == 0x7f) plain = false;
    if (plain) {
        *words = typed;
        return true;
    }
    return token_of(w, typed, words);
}

// The option is added after the words have been made ready, so its comma is the one that starts
// the options: ols becomes "ols, net" for a net search. A search of everything adds nothing.
std::string viewer_keyword_argument(const std::string &keywords, int result)
{
    if (result == LOOKSRCH_DOCS) return keywords + ", local";
    if (result == LOOKSRCH_NET) return keywords + ", net";
    return keywords;
}

// Returns 14, the kind of the search page to open, or 0 when there is nothing to search for; the
// link text is set only with 14. It builds its own dialog because generic() has no place for the
// three radio buttons.
int viewer_keyword_search_dialog(viewer_tw *w, std::string *text, bool net)
{
    // Set before the dialog and reset only at the end after success. After a cancelled net search
    // it is still 1, so the next link of kind 5, which passes this value in, opens on the net
    // choice again.
    viewer_lookup.net_preselect = net ? 1 : 0;
    QDialog d(owner_of(w));
    d.setObjectName("LOOKSRCH");
    d.setWindowTitle(ui_ex("KEYWORD_SRCH_TITLE"));
    auto *lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel(ui_ex("KEYWORD_SRCH_LBL_KEYWORDS"), &d));
    auto *edit = new QLineEdit(QString::fromStdString(viewer_lookup.keywords), &d);
    edit->setObjectName("edit");
    edit->setMaxLength(TEXT_MAX);
    edit->selectAll();
    lay->addWidget(edit);
    auto *all = new QRadioButton(ui_ex("KEYWORD_SRCH_RAD_SEARCH_ALL"), &d);
    auto *docs = new QRadioButton(ui_ex("KEYWORD_SRCH_RAD_SEARCH_DOCS"), &d);
    auto *netb = new QRadioButton(ui_ex("KEYWORD_SRCH_RAD_SEARCH_NET"), &d);
    all->setObjectName("all");
    docs->setObjectName("docs");
    netb->setObjectName("net");
    (viewer_lookup.net_preselect ? netb : all)->setChecked(true);
    lay->addWidget(all);
    lay->addWidget(docs);
    lay->addWidget(netb);
    auto *buttons = new QDialogButtonBox(&d);
    buttons->addButton(ui_ex("BTN_OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ui_ex("BTN_CANCEL"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addWidget(buttons);
    edit->setFocus();
    if (run_dialog(&d) != QDialog::Accepted) return 0;
    const std::string typed = edit_text(edit);
    if (typed.empty()) return 0;
    // Kept before the words are quoted, so the entry is offered again even when no token could
    // carry it.
    viewer_lookup.keywords = typed;
    const int result = netb->isChecked() ? LOOKSRCH_NET : docs->isChecked() ? LOOKSRCH_DOCS : LOOKSRCH_ALL;
    std::string words;
    if (!viewer_lookup_words(w, typed, &words)) return 0;
    *text = viewer_keyword_argument(words, result);
    viewer_lookup.net_preselect = 0;
    return 14;
}

bool viewer_command_dialog(viewer_tw *w, std::string *text)
{
    if (!generic(w, "LOOKUP_TITLE_KORVA_COMMAND", "LOOKUP_LBL_COMMAND", &viewer_lookup.command, 0, "Command"))
        return false;
    // The words become the text of a help page (12), so they follow the same quoting rule as
    // search words.
    return viewer_lookup_words(w, viewer_lookup.command, text);
}

bool viewer_adosearch_dialog(viewer_tw *w, std::string *text)
{
    if (!generic(w, "LOOKUP_TITLE_SEARCH_INSTALLED_PROGRAMS", "LOOKUP_LBL_SEARCH_FOR", &viewer_lookup.adosearch, 0,
                 "Adosrch"))
        return false;
    std::string token;
    if (!token_of(w, viewer_lookup.adosearch, &token)) return false;
    *text = ", find(" + token + ")";
    return true;
}

// Browse picks a folder here, as a site can be a web address or a directory. The page text is the
// word from and the quoted site.
bool viewer_netfrom_dialog(viewer_tw *w, std::string *text)
{
    if (!generic(w, "LOOKUP_TITLE_CHOOSE_DOWNLOAD_SITE", "LOOKUP_LBL_SITE_URL_OR_FOLDER", &site(), 2, "Netfrom"))
        return false;
    std::string token;
    if (!token_of(w, site(), &token)) return false;
    *text = "from " + token;
    return true;
}

// Writes the same form of text as the net dialog and changes the same remembered site; only the
// kind chosen by the caller, 17 instead of 15, makes it an update page.
bool viewer_updfrom_dialog(viewer_tw *w, std::string *text)
{
    if (!generic(w, "LOOKUP_TITLE_CHOOSE_OFFICIAL_UPDATE_SITE", "LOOKUP_LBL_SITE_URL_OR_FOLDER", &site(), 2,
                 "Updfrom"))
        return false;
    std::string token;
    if (!token_of(w, site(), &token)) return false;
    *text = "from " + token;
    return true;
}

// The token alone is the link text, as for a path from viewer_file_token(). This is the one lookup
// that disables the program's other windows while it is up.
bool viewer_view_dialog(viewer_tw *w, std::string *text)
{
    if (!generic(w, "LOOKUP_TITLE_CHOOSE_FILE_TO_VIEW", "LOOKUP_LBL_FILE_OR_URL", &viewer_lookup.file, 1, "View",
                 true))
        return false;
    std::string token;
    if (!token_of(w, viewer_lookup.file, &token)) return false;
    *text = token;
    return true;
}

bool viewer_browse_file(std::string *path, QWidget *owner)
{
    // Static, so the next call starts in the folder of the last chosen file; it is empty until a
    // first choice is made.
    static QString folder;
    auto ui = [](const char *k) { return ui_ex(k); };
    // All seven labels go in through a single arg() call, which replaces them in one pass, so a
    // percent sign inside a translated label is not taken for a place marker.
    const QString filter = QStringLiteral("%1 (*.kmcl);;%2 (*.log);;%3 (*.do);;%4 (*.ado);;%5 (*.txt);;"
                                          "%6 (*.krhlp *.ihlp);;%7 (*)")
                               .arg(ui("FILE_TYPE_KMCL"), ui("FILE_TYPE_LOG"), ui("FILE_TYPE_DO_FILES"),
                                    ui("FILE_TYPE_ADO_FILES"), ui("FILE_TYPE_TXT_FILES"), ui("FILE_TYPE_KRHLP"),
                                    ui("FILE_TYPE_ALL_FILES"));
    const QString chosen = gui_choose_open_file(owner, ui("DLG_TITLE_OPEN"), folder, filter);
    // An empty name means the chooser was cancelled; the path and the remembered folder then keep
    // their values.
    if (chosen.isEmpty()) return false;
    folder = QFileInfo(chosen).absolutePath();
    std::string p = chosen.toStdString();
    viewer_cut_utf8(&p, 258);
    *path = p;
    return true;
}

bool viewer_browse_folder(std::string *path, QWidget *owner)
{
    // Starts in the working directory each time and, unlike the file chooser, remembers no earlier
    // choice.
    const QString chosen = gui_choose_folder(owner, QString(), QDir::currentPath());
    if (chosen.isEmpty()) return false;
    std::string p = chosen.toStdString();
    viewer_cut_utf8(&p, 258);
    *path = p;
    return true;
}
