// The message boxes of the desktop program over QMessageBox.
#include "ui/msgbox/gui_msgbox.h"


#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <map>

#include "include/korva/host/app_link.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/viewer.h"

// Qt after the kernel headers: its "slots" macro would break them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>

// The one instance that all boxes share. Its run is tested before gui_msgbox_can_show wherever a
// box is shown, so a test's hook gets the box even on the offscreen platform.
gui_msgbox_hooks_t gui_msgbox_hooks;

namespace {

constexpr size_t INSTRUCTION_MAX = 5399;   // bytes of a main instruction taken from a text

std::string ui_text(const char *key) { return gui_msgbox_text(key); }

QString qs(const std::string &s) { return QString::fromUtf8(s.data(), (qsizetype)s.size()); }

// Reads labels up to the null pointer that must end them; without it va_arg would run past the
// arguments. The end has to be passed as a pointer, hence the casts of nullptr in the callers
// below. A null in first place gives an empty list, which gui_msgbox_build takes as a request for
// its standard buttons.
std::vector<std::string> collect(va_list ap)
{
    std::vector<std::string> labels;
    while (const char *l = va_arg(ap, const char *))
        labels.emplace_back(l);
    return labels;
}

// Shows a built box and waits for its answer: the test hook, the box's own
// modal loop, or nothing at all without a display.
void run_box(QMessageBox *box)
{
    if (gui_msgbox_hooks.run)
        gui_msgbox_hooks.run(box);
    else if (gui_msgbox_can_show())
        box->exec();
}

// Hands a clicked link to the kernel's link opener.
void wire_links(QMessageBox *box)
{
    // Reaches only labels that exist by now, so this has to run after the texts are set:
    // QMessageBox makes the label of the informative text when that text arrives.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        // A label that opens links by itself does not emit linkActivated, and the connection below
        // would never fire.
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        QObject::connect(label, &QLabel::linkActivated, box,
                         [](const QString &link) { host_viewer_open_browser(link.toUtf8().constData()); });
    }
}

// Alt and a letter of each button's label press it, as the underlined
// letters of a desktop's buttons do: the label's own "&" letter, else its
// first letter that no button before it took.
void give_mnemonics(const std::vector<QPushButton *> &buttons)
{
    // Letters handed out so far, in upper case. With the labels OK, Open and Cancel the first
    // takes O, the second finds O taken and gets P, and the third gets C.
    std::vector<QChar> taken;
    for (QPushButton *b : buttons) {
        const QString t = b->text();
        if (!QKeySequence::mnemonic(t).isEmpty())
            continue;
        for (QChar c : t) {
            // Only A to Z can become a shortcut; a label without a free letter of that range is
            // left without one.
            const QChar up = c.toUpper();
            if (up < QLatin1Char('A') || up > QLatin1Char('Z') ||
                std::find(taken.begin(), taken.end(), up) != taken.end())
                continue;
            taken.push_back(up);
            b->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(up.unicode())));
            break;
        }
    }
}

}  // namespace

QWidget *gui_asking_window(QWidget *given)
{
    // A given window is returned as it is, even when it is hidden or is a child widget.
    if (given)
        return given;
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        w = QApplication::activeWindow();
    // A window that only comes from another one stands for that window.
    for (int depth = 0; w && depth < 16; ++depth) {
        // Goes from a widget inside a window to that window first, since only the window's type
        // tells whether it is a popup or a tip. The limit of 16 steps bounds the climb through
        // parents.
        w = w->window();
        const Qt::WindowType type = w->windowType();
        const bool from_another = type == Qt::Popup || type == Qt::ToolTip || qobject_cast<QDockWidget *>(w);
        if (!from_another || !w->parentWidget())
            break;
        w = w->parentWidget();
    }
    if (w && w->isVisible())
        return w;
    // Null as long as the link holds no main frame; the box then has no parent and gui_msgbox_run
    // makes it application-modal.
    return static_cast<QWidget *>(host_app_link().main_frame);
}

void gui_place_over(QWidget *dialog, QWidget *owner)
{
    // The owner may be a child widget; its top-level window is what counts. Without a dialog or an
    // owner the dialog stays where it is.
    QWidget *over = owner ? owner->window() : nullptr;
    if (!dialog || !over)
        return;
    const QRect o = over->frameGeometry();
    QRect r(QPoint(0, 0), dialog->size());
    r.moveCenter(o.center());
    if (const QScreen *screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect's right() is left + width - 1, hence the + 1: on a screen from 0 to 1919 a dialog
        // 400 wide can start at 1520 at most. The outer max wins when the dialog is wider than the
        // screen, so its left edge stays visible and the overflow is on the right. The next line
        // does the same for top and bottom.
        r.moveLeft(std::max(room.left(), std::min(r.left(), room.right() - r.width() + 1)));
        r.moveTop(std::max(room.top(), std::min(r.top(), room.bottom() - r.height() + 1)));
    }
    dialog->move(r.topLeft());
}

std::string gui_msgbox_text(const char *key)
{
    // The text passes through this buffer, which bounds the length of what a caller can get back.
    char buf[1024];
    host_text("ui_ex", key, buf, sizeof buf);
    return buf;
}

bool gui_msgbox_exec(QMessageBox *box)
{
    // The same test as in run_box, made first so that the caller learns whether the box was run.
    // True does not mean that a button was clicked.
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show())
        return false;
    run_box(box);
    return true;
}

bool gui_msgbox_can_show()
{
    // The cast fails for a missing application object as well as for a QCoreApplication without
    // widgets, and platformName is not asked in either case.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || host_session_batch())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void gui_msgbox_split(const char *text, const char *detail, std::string *instruction, std::string *content)
{
    const std::string t = text ? text : "";
    instruction->clear();
    content->clear();
    // An empty detail counts as none, so the text is then split at its line feed.
    if (detail && *detail) {
        *instruction = t;
        for (char &c : *instruction)
            if (c == '\n')
                c = ' ';
        *content = detail;
        return;
    }
    const size_t lf = t.find('\n');
    if (lf == std::string::npos) {
        *instruction = t;
        return;
    }
    *instruction = t.substr(0, std::min(lf, INSTRUCTION_MAX));
    size_t rest = lf;
    // Skips the whole run of line feeds, so that "Save?", two line feeds and "The file changed."
    // give "Save?" and "The file changed." with no blank line before the content.
    while (rest < t.size() && t[rest] == '\n')
        ++rest;
    *content = t.substr(rest);
}

gui_msgbox_built gui_msgbox_build(int kind, QWidget *parent, const char *text, const char *detail, int links,
                                  int default_index, const std::vector<std::string> &labels)
{
    gui_msgbox_built b;
    b.box = new QMessageBox(gui_asking_window(parent));
    QMessageBox *box = b.box;
    box->setWindowTitle("Korva");
    switch (kind) {
    case GUI_MB_INFO: box->setIcon(QMessageBox::Information); break;
    case GUI_MB_QUESTION: box->setIcon(QMessageBox::Question); break;
    case GUI_MB_WARNING: box->setIcon(QMessageBox::Warning); break;
    case GUI_MB_ERROR: box->setIcon(QMessageBox::Critical); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    // Without links the texts are shown literally, so a "<" in a file name is not taken for
    // markup.
    box->setTextFormat(links ? Qt::RichText : Qt::PlainText);
    std::string instruction, content;
    gui_msgbox_split(text, detail, &instruction, &content);
    if (!instruction.empty())
        box->setText(qs(instruction));
    if (!content.empty())
        box->setInformativeText(qs(content));

    // Every button has the same role so that the buttons keep the order of
    // their labels; Escape is wired to the Cancel button by hand.
    struct standard {
        const char *key;
        int id;
    };
    static const standard standards[] = {
        {"BTN_CANCEL", GUI_MB_ID_CANCEL},
        {"BTN_OK", GUI_MB_ID_OK},
        {"BTN_YES", GUI_MB_ID_YES},
        {"BTN_NO", GUI_MB_ID_NO},
    };
    // Index of the label behind each standard identifier. The labels No, Cancel and Retry get the
    // identifiers 7, 2 and 1002, and their answers are 0, 1 and 2: the first two come from this
    // map, the third from 1002 - 1000.
    std::map<int, int> answer_of_id;
    std::vector<QPushButton *> buttons;
    std::vector<std::pair<std::string, int>> made;   // label text, identifier
    if (labels.empty()) {
        if (kind == GUI_MB_QUESTION) {
            made = {{ui_text("BTN_YES"), GUI_MB_ID_YES}, {ui_text("BTN_NO"), GUI_MB_ID_NO}};
        } else {
            made = {{ui_text("BTN_OK"), GUI_MB_ID_OK}};
        }
        for (size_t i = 0; i < made.size(); ++i)
            answer_of_id[made[i].second] = (int)i;
    } else {
        for (size_t i = 0; i < labels.size(); ++i) {
            int id = GUI_MB_ID_LABEL + (int)i;
            // Labels arrive as displayed texts, not keys, so Cancel, OK, Yes and No are recognised
            // by comparing with the localised text. Only an exact match counts; it is what lets
            // Escape find the Cancel or No button.
            for (const standard &s : standards)
                if (labels[i] == ui_text(s.key)) {
                    id = s.id;
                    break;
                }
            if (id < GUI_MB_ID_LABEL)
                answer_of_id[id] = (int)i;
            made.emplace_back(labels[i], id);
        }
    }
    QPushButton *cancel = nullptr, *no = nullptr;
    for (size_t i = 0; i < made.size(); ++i) {
        QPushButton *btn = box->addButton(qs(made[i].first), QMessageBox::AcceptRole);
        btn->setProperty("korva_id", made[i].second);
        buttons.push_back(btn);
        b.buttons.push_back(btn);
        b.ids.push_back(made[i].second);
        const int id = made[i].second;
        b.answers.push_back(id >= GUI_MB_ID_LABEL ? id - GUI_MB_ID_LABEL
                                                  : (answer_of_id.count(id) ? answer_of_id[id] : -1));
        // The first Cancel button, and below the first No button, is the one kept for Escape.
        if (id == GUI_MB_ID_CANCEL && !cancel)
            cancel = btn;
        if (id == GUI_MB_ID_NO && !no)
            no = btn;
    }
    give_mnemonics(buttons);
    // The default button: the label at the default index; with no labels,
    // Yes or No by the index.
    const int d = default_index >= 0 && default_index < (int)buttons.size() ? default_index : 0;
    // An index outside the buttons has become 0 above. The default's answer is stored too because
    // gui_msgbox_run returns it when no box can be shown.
    if (!buttons.empty()) {
        box->setDefaultButton(buttons[(size_t)d]);
        b.default_answer = b.answers[(size_t)d];
    }
    // Cancel comes before No, so in a Yes/No/Cancel box Escape gives 2, the index of Cancel, and
    // in a Yes/No box it gives 1.
    if (cancel) {
        box->setEscapeButton(cancel);
        b.escape_answer = answer_of_id[GUI_MB_ID_CANCEL];
    } else if (buttons.size() == 1) {
        box->setEscapeButton(buttons[0]);
        b.escape_answer = b.answers[0];
    } else if (no) {
        // A Yes/No question: Escape and the close box answer No.
        box->setEscapeButton(no);
        b.escape_answer = answer_of_id[GUI_MB_ID_NO];
    } else {
        // Escape closes the box without a button.
        box->setEscapeButton(static_cast<QAbstractButton *>(nullptr));
        b.escape_answer = -1;
    }
    // Comes after both texts are in the box, as wire_links needs their labels.
    if (links)
        wire_links(box);
    return b;
}

int gui_msgbox_answer(const gui_msgbox_built &b)
{
    if (!b.box)
        return -1;
    // Escape and the close box also arrive here as a click: QMessageBox reports its escape button
    // as the clicked one. Null means that the box ended without a button.
    QAbstractButton *clicked = b.box->clickedButton();
    if (!clicked)
        return -1;
    for (size_t i = 0; i < b.buttons.size() && i < b.answers.size(); ++i)
        if (b.buttons[i] == clicked)
            return b.answers[i];
    return -1;
}

int gui_msgbox_run(int kind, QWidget *parent, const char *text, const char *detail, int disable_others, int links,
                   int default_index, const std::vector<std::string> &labels)
{
    // Tested before the build, since Qt cannot create a widget without a QApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return -1;
    gui_msgbox_built b = gui_msgbox_build(kind, parent, text, detail, links, default_index, labels);
    // Disabling the other windows is the application-modal loop; without
    // it a box over a window blocks only that window.
    b.box->setWindowModality(!disable_others && b.box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    int answer;
    // The box has been built all the same, because default_answer is worked out from the labels
    // and default_index there. With the labels Yes and No and index 1 the answer is 1.
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show()) {
        // Nobody can answer: the default button's answer.
        answer = b.default_answer;
    } else {
        run_box(b.box);
        answer = gui_msgbox_answer(b);
    }
    // Only now, as gui_msgbox_answer asks the box for its clicked button.
    delete b.box;
    return answer;
}

int gui_msgbox(int kind, QWidget *parent, const char *text, const char *detail, ...)
{
    va_list ap;
    va_start(ap, detail);
    std::vector<std::string> labels = collect(ap);
    va_end(ap);
    // The 1 makes the box application-modal; the two zeros mean no links and the first label as
    // default.
    return gui_msgbox_run(kind, parent, text, detail, 1, 0, 0, labels);
}

int gui_msgbox_plain(int kind, QWidget *parent, const char *text, const char *detail, ...)
{
    va_list ap;
    va_start(ap, detail);
    std::vector<std::string> labels = collect(ap);
    va_end(ap);
    // With disable_others 0 the box blocks only the window it belongs to, but it still blocks the
    // whole program when no parent is found.
    return gui_msgbox_run(kind, parent, text, detail, 0, 0, 0, labels);
}

int gui_msgbox_ex(int kind, QWidget *parent, const char *text, const char *detail, int links, int default_index,
                  ...)
{
    va_list ap;
    // va_start must name the last fixed parameter, which is default_index here and detail in the
    // two functions above.
    va_start(ap, default_index);
    std::vector<std::string> labels = collect(ap);
    va_end(ap);
    return gui_msgbox_run(kind, parent, text, detail, 0, links, default_index, labels);
}

int gui_msgbox_once(QWidget *parent, const char *instruction, const char *content, const char *unused,
                    const char *section, const char *name)
{
    (void)unused;
    char value[64];
    // A stored value that does not begin with a number reads as 0 in atoi, so the box is shown.
    if (host_pref_get(section, name, "0", value, sizeof value) && std::atoi(value) != 0)
        return 6;
    // No application object gives 2, while an application without a display gives 1 further down,
    // as if OK had been clicked.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 2;
    QMessageBox box(gui_asking_window(parent));
    box.setWindowTitle("Korva");
    box.setIcon(QMessageBox::Information);
    if (instruction && *instruction)
        box.setText(QString::fromUtf8(instruction));
    if (content && *content)
        box.setInformativeText(QString::fromUtf8(content));
    QPushButton *ok = box.addButton(qs(ui_text("BTN_OK")), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Escape and the close box count as OK through this, so they return 1 as well; 2 is left for a
    // run that ends without any button.
    box.setEscapeButton(ok);
    auto *check = new QCheckBox(qs(ui_text("CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN")));
    // The box takes ownership of the check box and deletes it.
    box.setCheckBox(check);
    // A null section or name becomes an empty string here, since std::string cannot be made from
    // null.
    const std::string sec = section ? section : "", nm = name ? name : "";
    // Saved at each toggle and not at the end, so the choice holds however the box is closed, and
    // clearing the mark again writes "0".
    QObject::connect(check, &QCheckBox::toggled, &box,
                     [sec, nm](bool on) { host_pref_set(sec.c_str(), nm.c_str(), on ? "1" : "0"); });
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show())
        return 1;
    run_box(&box);
    return box.clickedButton() == ok ? 1 : 2;
}

bool gui_confirm_lose_changed_data(QWidget *dialog)
{
    // Yes stands first, so index 0 means go on. No and Escape give 1, and a missing application
    // object gives -1; these all return false. Without a display the default label answers, which
    // is Yes, so a batch run gets true.
    const std::string yes = ui_text("BTN_YES"), no = ui_text("BTN_NO");
    return gui_msgbox(GUI_MB_WARNING, dialog, ui_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_1").c_str(),
                      ui_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_2").c_str(), yes.c_str(), no.c_str(),
                      (const char *)nullptr) == 0;
}

bool gui_confirm_replace_data(QWidget *dialog)
{
    // The order of the labels decides here too: == 0 below means Yes, and changing the order would
    // turn the answer round.
    const std::string yes = ui_text("BTN_YES"), no = ui_text("BTN_NO");
    return gui_msgbox(GUI_MB_WARNING, dialog, ui_text("MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_1").c_str(),
                      ui_text("MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_2").c_str(), yes.c_str(), no.c_str(),
                      (const char *)nullptr) == 0;
}

int gui_dialog_message_box(QWidget *dialog, const char *text, const char *caption, int type)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 2;
    QMessageBox box(gui_asking_window(dialog));
    box.setWindowTitle(QString::fromUtf8(caption ? caption : "Korva"));
    box.setText(QString::fromUtf8(text ? text : ""));
    // The icon and the buttons are independent parts of type: 0x24 is 0x20, the question icon,
    // plus 4, the Yes and No buttons.
    switch (type & 0xF0) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<const char *, int>> list;
    // A value not listed falls back to a single OK, so the list is never empty and front() below
    // always has an element.
    switch (type & 0x0F) {
    case 1: list = {{"BTN_OK", 1}, {"BTN_CANCEL", 2}}; break;
    case 3: list = {{"BTN_YES", 6}, {"BTN_NO", 7}, {"BTN_CANCEL", 2}}; break;
    case 4: list = {{"BTN_YES", 6}, {"BTN_NO", 7}}; break;
    default: list = {{"BTN_OK", 1}}; break;
    }
    std::vector<std::pair<QPushButton *, int>> buttons;
    std::vector<QPushButton *> made;
    // The numbers in the list are results, not indexes as in gui_msgbox: the clicked button is
    // looked up later and its number returned.
    for (const auto &[key, result] : list) {
        QPushButton *b = box.addButton(qs(ui_text(key)), QMessageBox::AcceptRole);
        buttons.emplace_back(b, result);
        made.push_back(b);
        // Escape and the close box: Cancel, else No, else the one button.
        if (result == 2 || list.size() == 1 || (result == 7 && (type & 0x0F) == 4))
            box.setEscapeButton(b);
    }
    give_mnemonics(made);
    box.setDefaultButton(buttons.front().first);
    // Without a display the first button answers: 1 for the OK boxes, 6 for the Yes/No ones.
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show())
        return buttons.front().second;
    run_box(&box);
    for (const auto &[b, result] : buttons)
        if (box.clickedButton() == b)
            return result;
    // No button was clicked. This is 2 even in a box that has no Cancel button.
    return 2;
}

namespace {

// message_box and window stopbox in the desktop program: a stop or abort
// box answers 1; a note 0 when closed with OK, else 1; a question 0 for
// Yes, else 1.
int kernel_message_box(int kind, void *owner, const char *text)
{
    // Drops the carriage return of each CR LF pair, so only the line feed reaches the box; a
    // carriage return standing alone is kept.
    std::string t = text ? text : "";
    std::string plain;
    for (size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n'))
            plain += t[i];
    // The box is over the window that asked for it when that is one of
    // this interface's open top-level windows (the SEM Builder's stop box
    // names its frame), else over the main window; it blocks every window
    // while it is up.
    QWidget *parent = static_cast<QWidget *>(host_app_link().main_frame);
    // The owner is an untyped pointer that is only compared by address and never dereferenced. One
    // that matches no visible top-level window simply leaves the main window as parent.
    if (owner)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (static_cast<void *>(w) == owner && w->isVisible()) {
                parent = w;
                break;
            }
    // Turns the results into the kernel's numbers. A note's OK is 1 and becomes 0; a question's
    // Yes is 6 and becomes 0, its No is 7 and becomes 1. Without a display a question therefore
    // answers 0, the same as Yes. An unknown kind shows nothing and gives 2.
    switch (kind) {
    case MSGBOX_STOP:
    case MSGBOX_ABORT:
        gui_dialog_message_box(parent, plain.c_str(), "Korva", 0x10);
        return 1;
    case MSGBOX_NOTE:
    case MSGBOX_NOTE2:
        return gui_dialog_message_box(parent, plain.c_str(), "Korva", 0x40) == 1 ? 0 : 1;
    case MSGBOX_QUESTION:
    case MSGBOX_QUESTION2:
        return gui_dialog_message_box(parent, plain.c_str(), "Korva", 0x24) == 6 ? 0 : 1;
    default:
        return 2;
    }
}

}  // namespace

// The main frame is read from the link at each call, not here, so this may run before the main
// window exists.
void gui_msgbox_install() { host_app_link().message_box = kernel_message_box; }
