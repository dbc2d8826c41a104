// The log and translate dialogs.
#include "ui/filedlg/log_dialogs.h"


#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "include/korva/host/logs.h"
#include "include/korva/host/quote.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

// Drives logging and log translation from the menu by asking the user and then submitting a
// command as text, so the log state itself is not changed here. log_menu_action reads the state of
// the unnamed log, picks a question or a command by a one-character action and may call itself to
// carry out the answer. Modal questions go through run_dialog, and file choosers go through
// ask_file, which shares dialog_folder with the other file dialogs. Names are quoted before they
// enter a command, and a refused name ends the operation with an error box.
log_dialog_hooks_t log_dialog_hooks;
// The last width accepted by the translate dialog. It fills the width box of the next one and
// supplies linesize() in translate_dialog.
int translate_line_width = 79;

namespace {

// Larger than CHOSEN_NAME_MAX, and a UTF-8 name has at least as many bytes as QString has
// characters, so a browsed name cut to 5285 bytes is not shortened again by the box.
constexpr int EDIT_NAME_MAX = 5287;       // characters of a file-name box
constexpr size_t CHOSEN_NAME_MAX = 5285;  // bytes of a name put into a box

QString ui(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

// Hands back the box's own result so that log_menu_action can show the message and return in one
// statement.
int info_box(const char *key)
{
    const std::string text = gui_msgbox_text(key);
    return gui_msgbox(GUI_MB_INFO, gui_main_frame(), text.c_str(), nullptr, (const char *)nullptr);
}

// The dialog's answer: the test hook, the modal loop with the program's
// other windows disabled, or, where nobody can answer, Cancel.
int run_dialog(QDialog *dlg)
{
    // The hook comes before the display check, so a test can answer where no window can be shown.
    // It must finish the dialog through accept, reject or done: a dialog left alone has result 0,
    // which is Rejected.
    if (log_dialog_hooks.run) {
        log_dialog_hooks.run(dlg);
        return dlg->result();
    }
    if (!gui_msgbox_can_show())
        return QDialog::Rejected;
    // The call with 1 has to be matched by the call with 0 after exec, or the program's other
    // windows would stay disabled.
    gui_modal_windows(dlg, 1, 0);
    const int r = dlg->exec();
    gui_modal_windows(dlg, 0, 0);
    return r;
}

// One radio button: id becomes its object name, key selects its text, and answer is the value the
// caller switches on. Ids and answers are separate, as 1105 stands for suspending in one dialog
// and overwriting in another.
struct choice {
    int id;
    const char *key;
    int answer;
};

// A group of radio buttons, the first checked, over OK and Cancel.
class LogChoiceDialog : public QDialog {
public:
    // The list must hold at least one choice, because the first button is checked through front().
    // The buttons share box as parent, which makes them exclude one another.
    LogChoiceDialog(const char *group_key, const std::vector<choice> &choices) : QDialog(gui_main_frame())
    {
        setWindowTitle(ui("LOG_OPTIONS_TITLE"));
        auto *box = new QGroupBox(ui(group_key), this);
        box->setObjectName(QStringLiteral("1155"));
        auto *inner = new QVBoxLayout(box);
        for (const choice &c : choices) {
            auto *r = new QRadioButton(ui(c.key), box);
            r->setObjectName(QString::number(c.id));
            // The answer travels with the button itself, so answer() needs no table to map the
            // checked button back to its choice.
            r->setProperty("answer", c.answer);
            inner->addWidget(r);
            radios_.push_back(r);
        }
        radios_.front()->setChecked(true);
        auto *ok = new QPushButton(ui("BTN_OK"), this);
        ok->setObjectName(QStringLiteral("1"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(ui("BTN_CANCEL"), this);
        cancel->setObjectName(QStringLiteral("2"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto *top = new QVBoxLayout(this);
        top->addWidget(box);
        top->addLayout(buttons);
        setSizeGripEnabled(false);
    }
    // Meaningful once the dialog was accepted; log_choice_dialog turns a cancel into -1 without
    // asking here.
    int answer() const
    {
        for (QRadioButton *r : radios_)
            if (r->isChecked())
                return r->property("answer").toInt();
        return radios_.front()->property("answer").toInt();
    }

private:
    // Borrowed pointers: box owns the buttons and deletes them with the dialog.
    std::vector<QRadioButton *> radios_;
};

// A file dialog with the file dialogs' own folder, which it leaves where
// the user ended.
file_dialog_answer ask_file(const file_dialog_request &r)
{
    // The folder goes in as a default, so an answer that leaves it untouched, as when no dialog
    // can be shown, keeps dialog_folder as it was. The path is not shortened here; browse does
    // that for its boxes.
    file_dialog_answer a;
    a.folder = dialog_folder;
    file_dialog_show(r, &a);
    if (!a.folder.empty())
        dialog_folder = a.folder.substr(0, DIALOG_FOLDER_MAX - 1);
    return a;
}

// A dot counts only after the last slash: in "/a.b/run" the slash is at 4 and the dot at 2, so
// there is no extension. A trailing dot, as in "run.", does count as one.
bool has_extension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The log file in a Viewer: the front one, or a new one.
void view_file(const std::string &path) { gui_open_by_kind(path.c_str(), 4, nullptr); }

// Collects the two names and the width. It is accepted only through translate_clicked once its
// checks pass, and the caller then reads the names from the still living dialog and the width from
// translate_line_width.
class TranslateDialog : public QDialog {
public:
    TranslateDialog() : QDialog(gui_main_frame())
    {
        setWindowTitle(ui("TRANSLATE_TITLE"));
        auto *grid = new QGridLayout;
        auto label = [this](int id, const char *key) {
            auto *l = new QLabel(ui(key), this);
            l->setObjectName(QString::number(id));
            return l;
        };
        input_ = new QLineEdit(this);
        input_->setObjectName(QStringLiteral("1001"));
        input_->setMaxLength(EDIT_NAME_MAX);
        output_ = new QLineEdit(this);
        output_->setObjectName(QStringLiteral("1002"));
        output_->setMaxLength(EDIT_NAME_MAX);
        width_ = new QLineEdit(QString::number(translate_line_width), this);
        width_->setObjectName(QStringLiteral("1003"));
        width_->setMaxLength(3);
        // The validator limits typing only. An empty box or a number outside the permitted range
        // can still be there when the button is clicked, so translate_clicked checks again.
        width_->setValidator(new QIntValidator(0, 999, width_));
        width_->setMaximumWidth(width_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
        auto *browse_in = new QPushButton(ui("BTN_BROWSE"), this);
        browse_in->setObjectName(QStringLiteral("87"));
        auto *browse_out = new QPushButton(ui("BTN_BROWSE"), this);
        browse_out->setObjectName(QStringLiteral("86"));
        grid->addWidget(label(1155, "TRANSLATE_LBL_INPUT_FILE"), 0, 0);
        grid->addWidget(input_, 0, 1);
        grid->addWidget(browse_in, 0, 2);
        grid->addWidget(label(1158, "TRANSLATE_LBL_OUTPUT_FILE"), 1, 0);
        grid->addWidget(output_, 1, 1);
        grid->addWidget(browse_out, 1, 2);
        grid->addWidget(label(1159, "TRANSLATE_LBL_LINE_WIDTH"), 2, 0);
        grid->addWidget(width_, 2, 1, Qt::AlignLeft);
        grid->setColumnMinimumWidth(1, fontMetrics().averageCharWidth() * 40);
        auto *go = new QPushButton(ui("TRANSLATE_BTN_TRANSLATE"), this);
        go->setObjectName(QStringLiteral("1"));
        go->setDefault(true);
        auto *cancel = new QPushButton(ui("BTN_CANCEL"), this);
        cancel->setObjectName(QStringLiteral("2"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(go);
        buttons->addWidget(cancel);
        auto *top = new QVBoxLayout(this);
        top->addLayout(grid);
        top->addLayout(buttons);
        connect(browse_in, &QPushButton::clicked, this, [this] { browse(false); });
        connect(browse_out, &QPushButton::clicked, this, [this] { browse(true); });
        // Not connected to accept directly: a failed check must leave the dialog open with the
        // names still in it.
        connect(go, &QPushButton::clicked, this, [this] { translate_clicked(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    std::string input() const { return input_->text().toUtf8().toStdString(); }
    std::string output() const { return output_->text().toUtf8().toStdString(); }

private:
    // Serves both Browse buttons: save picks the output box and offers log files, otherwise the
    // input box is filled and an existing file is required. A cancel leaves the box unchanged.
    void browse(bool save)
    {
        file_dialog_request r;
        r.owner = this;
        r.save = save;
        r.title = gui_msgbox_text(save ? "DLG_TITLE_SAVE" : "DLG_TITLE_OPEN");
        r.filters = save ? file_dialog_filters("%s (*.log)|*.log|%s (*.*)|*.*||",
                                               {"FILE_TYPE_LOG_FILES", "FILE_TYPE_ALL_FILES"})
                         : file_dialog_filters("%s (*.kmcl)|*.kmcl|%s (*.*)|*.*||",
                                               {"FILE_TYPE_KMCL_FILES", "FILE_TYPE_ALL_FILES"});
        r.default_ext = save ? "log" : "kmcl";
        r.must_exist = !save;
        r.confirm_overwrite = save;
        file_dialog_answer a = ask_file(r);
        if (!a.accepted)
            return;
        std::string name = a.path;
        if (name.size() > CHOSEN_NAME_MAX) {
            // Cut on a character boundary.
            size_t n = CHOSEN_NAME_MAX;
            // Bytes of the form 10xxxxxx continue a character. If a three-byte character fills
            // bytes 5284 to 5286, name[5285] is such a byte, n steps back to 5284, and the whole
            // character is dropped instead of leaving a broken sequence.
            while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80)
                --n;
            name.resize(n);
        }
        (save ? output_ : input_)->setText(QString::fromUtf8(name.c_str()));
    }
    void translate_clicked()
    {
        if (input_->text().isEmpty() || output_->text().isEmpty()) {
            info_box("ALERT_INPUT_OUTPUT_FILENAMES_MUST_NOT_BE_BLANK");
            return;
        }
        // toInt clears ok for an empty box, which would otherwise read as width 0.
        bool ok = false;
        const int w = width_->text().trimmed().toInt(&ok);
        if (!ok || w < TRANSLATE_WIDTH_MIN || w > TRANSLATE_WIDTH_MAX) {
            const std::string t = gui_format_ui_ex("TRANSLATE_MSGBOX_LINE_WIDTH_RANGE_FMT", "%d %d",
                                                   TRANSLATE_WIDTH_MIN, TRANSLATE_WIDTH_MAX)
                                      .toStdString();
            gui_msgbox(GUI_MB_INFO, this, t.c_str(), nullptr, (const char *)nullptr);
            // Puts back the last accepted width, so the user goes on from a valid value.
            width_->setText(QString::number(translate_line_width));
            return;
        }
        // Stored only after both checks, so a rejected entry does not reach the command or the
        // next dialog.
        translate_line_width = w;
        accept();
    }

    QLineEdit *input_ = nullptr;
    QLineEdit *output_ = nullptr;
    QLineEdit *width_ = nullptr;
};

}  // namespace

// Returns the answer of the checked button, or -1 for a cancel as well as for an unknown name, so
// callers treat both as nothing chosen. "Logup1" is for a running log, "Logup2" for a suspended
// one and "Logapnd" for a log file that already exists.
int log_choice_dialog(const char *name)
{
    const std::string n = name ? name : "";
    std::unique_ptr<LogChoiceDialog> dlg;
    if (n == "Logup1")
        dlg.reset(new LogChoiceDialog("LOG_LBL_SELECT_ACTION", {{1103, "LOG_RAD_VIEW_SNAPSHOT", 1},
                                                                {1104, "LOG_RAD_CLOSE", 2},
                                                                {1105, "LOG_RAD_SUSPEND", 4}}));
    else if (n == "Logup2")
        dlg.reset(new LogChoiceDialog("LOG_LBL_SELECT_ACTION", {{1103, "LOG_RAD_VIEW_SNAPSHOT", 1},
                                                                {1104, "LOG_RAD_CLOSE", 2},
                                                                {1106, "LOG_RAD_RESUME", 8}}));
    else if (n == "Logapnd")
        dlg.reset(new LogChoiceDialog("LOG_LBL_LOG_FILE_EXISTS", {{1103, "LOG_RAD_VIEW_EXISTING", 1},
                                                                  {1104, "LOG_RAD_APPEND_EXISTING", 2},
                                                                  {1105, "LOG_RAD_OVERWRITE", 4}}));
    else
        return -1;
    dlg->setObjectName(QString::fromStdString(n));
    return run_dialog(dlg.get()) == QDialog::Accepted ? dlg->answer() : -1;
}

void log_begin_dialog()
{
    // The current log type decides which format is listed first, which extension is the default
    // and what the suggested name ends in. With text logs that is "Untitled.log".
    const bool text = host_log_type_text() != 0;
    const char *preferred = text ? "log" : "kmcl";
    const char *other = text ? "kmcl" : "log";
    file_dialog_request r;
    r.owner = gui_main_frame();
    r.save = true;
    r.title = gui_msgbox_text("DLG_TITLE_SAVE");
    r.filters = text ? file_dialog_filters("%s (*.log)|*.log|%s (*.kmcl)|*.kmcl|%s (*.*)|*.*||",
                                           {"FILE_TYPE_LOG", "FILE_TYPE_KMCL", "FILE_TYPE_ALL_FILES"})
                     : file_dialog_filters("%s (*.kmcl)|*.kmcl|%s (*.log)|*.log|%s (*.*)|*.*||",
                                           {"FILE_TYPE_KMCL", "FILE_TYPE_LOG", "FILE_TYPE_ALL_FILES"});
    r.default_ext = preferred;
    r.initial_name = std::string("Untitled.") + preferred;
    // An existing file is asked about below (view, append or overwrite).
    r.confirm_overwrite = false;
    // The chooser does not pass through run_dialog, so the windows are disabled here. They are
    // enabled again before the answer is examined, which covers the early return on cancel.
    gui_modal_windows(gui_main_frame(), 1, 0);
    file_dialog_answer a = ask_file(r);
    gui_modal_windows(gui_main_frame(), 0, 0);
    if (!a.accepted || a.path.empty())
        return;
    std::string path = a.path;
    // Adds an ending when the answer came without one, following the filter: with text logs,
    // "/d/run" becomes "/d/run.log" under entry 1 and "/d/run.kmcl" under entry 2.
    const std::string target = has_extension(path) ? path : path + "." + (a.filter_index == 1 ? preferred : other);
    // A name no string token holds is refused before any question.
    std::string quoted;
    if (host_quote_text(target, quoted) != 0) {
        gui_unquotable_text_box(gui_main_frame(), target);
        return;
    }
    // Both names are tested because target may have gained an ending and so be a different file
    // from path.
    for (const std::string &named : {path, target})
        if (gui_refuse_irregular(gui_main_frame(), QString::fromStdString(named)))
            return;
    // Stays empty when there is no file to ask about, which gives a plain "log using".
    std::string option;
    if (gui_file_opens(QString::fromStdString(path))) {
        // Viewing opens the file and starts no log. A cancel arrives as -1 and falls to default,
        // so nothing is submitted.
        switch (log_choice_dialog("Logapnd")) {
        case 1:
            view_file(path);
            return;
        case 2: option = ", append"; break;
        case 4: option = ", replace"; break;
        default: return;
        }
    }
    gui_submit_command_text("log using " + quoted + option);
}

void translate_dialog()
{
    TranslateDialog dlg;
    dlg.setObjectName(QStringLiteral("Translate"));
    if (run_dialog(&dlg) != QDialog::Accepted)
        return;
    // With a three-digit width the text is 44 characters long, well within the buffer.
    char tail[96];
    std::snprintf(tail, sizeof tail, ", replace linesize(%d) translator(kmcl2log)", translate_line_width);
    std::string in, out;
    if (host_quote_text(dlg.input(), in) != 0 || host_quote_text(dlg.output(), out) != 0) {
        gui_unquotable_text_box(gui_main_frame(), in.empty() ? dlg.input() : dlg.output());
        return;
    }
    gui_submit_command_text("translate " + in + " " + out + tail);
}

// Returns 0, or the result of the info box when the action does not fit the log's state. An
// unknown character does nothing.
int log_menu_action(char action)
{
    // A copy taken on entry. The calls below that carry out an answer enter this function again
    // and read the state afresh, so their checks apply to the log as it is after the question was
    // answered.
    const host_log_state log = host_log_unnamed();
    const bool open = log.open;
    switch (action) {
    case 'O':
        if (!open)
            return log_menu_action('\\');
        // Only the choice that fits is offered: suspend (4) while the log is on, resume (8) while
        // it is off. Viewing is done here; the other answers pass to the action that also serves
        // its own menu entry.
        switch (log_choice_dialog(log.on ? "Logup1" : "Logup2")) {
        case 1: view_file(log.filename); return 0;
        case 2: return log_menu_action(']');
        case 4: return log_menu_action('^');
        case 8: return log_menu_action('_');
        default: return 0;
        }
    case '\\':
        if (open)
            return info_box("LOG_MSGBOX_LOGGING_ALREADY_ON");
        log_begin_dialog();
        return 0;
    case ']':
        if (!open)
            return info_box("LOG_MSGBOX_NO_LOG_TO_CLOSE");
        gui_submit_command_text("log close");
        return 0;
    case '^':
        if (!open)
            return info_box("LOG_MSGBOX_NO_LOG_TO_SUSPEND");
        // Comes after the test for an open log, so that with no log at all the user is told so and
        // not that it is already suspended.
        if (!log.on)
            return info_box("LOG_MSGBOX_ALREADY_SUSPENDED");
        gui_submit_command_text("log off");
        return 0;
    case '_':
        if (!open)
            return info_box("LOG_MSGBOX_NO_LOG_TO_RESUME");
        if (log.on)
            return info_box("LOG_MSGBOX_LOGGING_NOT_SUSPENDED");
        gui_submit_command_text("log on");
        return 0;
    // Translating works on files the user names, so the state of the log does not matter here.
    case 'a':
        translate_dialog();
        return 0;
    default:
        return 0;
    }
}
