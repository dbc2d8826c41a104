// The message-box family on the offscreen platform: the texts a box is
// split into, its icon, its buttons and their identifiers, the default
// button, Escape, the answers, and the default answer given without a
// display; the kernel's message box through the same boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/window_cmd.h"
#include "ui/msgbox/gui_msgbox.h"
#include "tests/qt/user_input.h"

namespace {

// What the next shown box does: set before the call under test.
std::function<void(QMessageBox *)> next_action;
// The last box's record, overwritten by answer for each box that reaches it and not cleared
// between cases. A comparison must therefore follow the call whose box it is about.
QString seen_text, seen_info, seen_title;
QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
QStringList seen_buttons;
QString seen_default;

// Stands in for running the box. The texts, icon and buttons are copied before next_action gets
// the box, since that action may close it. With no action set the box is only recorded and nothing
// is clicked.
void answer(QMessageBox *box)
{
    seen_text = box->text();
    seen_info = box->informativeText();
    seen_title = box->windowTitle();
    seen_icon = box->icon();
    seen_buttons.clear();
    for (QAbstractButton *b : box->buttons())
        seen_buttons << b->text();
    // A box need not have a default button; an empty string then stands for none.
    seen_default = box->defaultButton() ? box->defaultButton()->text() : QString();
    if (next_action)
        next_action(box);
}

// Clicks the button with that text.
std::function<void(QMessageBox *)> click(const QString &text)
{
    // The label is captured by value: the string passed to click is often a temporary, gone by the
    // time a box is shown and this runs.
    return [text](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text) {
                ui_press_shown(b);
                return;
            }
        // Reached only when no label matched. It marks the test as failed but returns from this
        // lambda alone, so the message-box call still goes on to give its result.
        QFAIL("no such button");
    };
}

// The key goes straight to the box with sendEvent, which handles it before returning, so a caller
// can look at the box's state on the next line.
void press_escape(QMessageBox *box)
{
    box->show();   // the box finds its Escape button when it is shown
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &esc);
}

QString t(const char *key) { return QString::fromStdString(gui_msgbox_text(key)); }

}  // namespace

// Qt Test runs the private slots in the order they are declared, in one process, so the hook, the
// saved settings and the seen values carry over from one case to the next.
class MsgBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        // From here the boxes are handed to answer; the case without a display takes the hook away
        // for its own length.
        gui_msgbox_hooks.run = answer;
    }
    // Runs before each case. Some actions capture a local of their case by reference, so one left
    // set would write to a variable that no longer exists.
    void init() { next_action = nullptr; }

    // A null or empty detail splits the text at its first line break and drops blank lines between
    // the parts: "One\nTwo" gives "One" and "Two". A detail with text becomes the content instead,
    // and the line break in the text turns into a space: "One Two". Trailing breaks leave the
    // content empty.
    void textsSplitIntoInstructionAndContent()
    {
        const struct {
            const char *text, *detail, *instruction, *content;
        } cases[] = {
            {"First line\n\nSecond line", nullptr, "First line", "Second line"},
            {"One\nTwo", "The detail", "One Two", "The detail"},
            {"One\nTwo", "", "One", "Two"},
            {"Single", nullptr, "Single", ""},
            {"Ends\n\n\n", nullptr, "Ends", ""},
        };
        for (const auto &c : cases) {
            std::string i, d;
            gui_msgbox_split(c.text, c.detail, &i, &d);
            QCOMPARE(QString::fromStdString(i), QString(c.instruction));
            QCOMPARE(QString::fromStdString(d), QString(c.content));
        }
    }

    void errorBoxWithTwoLines()
    {
        next_action = click(t("BTN_OK"));
        // The null pointer ends the list of labels. An empty list gives the kind's own buttons,
        // here a lone OK, whose answer is its position, 0.
        QCOMPARE(gui_msgbox(GUI_MB_ERROR, nullptr, "First line\n\nSecond line", nullptr, (const char *)nullptr), 0);
        QCOMPARE(seen_icon, QMessageBox::Critical);
        QCOMPARE(seen_text, QString("First line"));
        QCOMPARE(seen_info, QString("Second line"));
        QCOMPARE(seen_title, QString("Korva"));
        QCOMPARE(seen_buttons, QStringList{t("BTN_OK")});
        QCOMPARE(t("BTN_OK"), QString("OK"));
    }

    void iconsByKind()
    {
        // Kinds outside 0 to 3, negative ones included, show no icon rather than falling back to
        // one of the four.
        const struct {
            int kind;
            QMessageBox::Icon icon;
        } cases[] = {{0, QMessageBox::Information}, {1, QMessageBox::Question}, {2, QMessageBox::Warning},
                     {3, QMessageBox::Critical}, {4, QMessageBox::NoIcon}, {-7, QMessageBox::NoIcon}};
        for (const auto &c : cases) {
            next_action = nullptr;
            gui_msgbox_plain(c.kind, nullptr, "x", nullptr, (const char *)nullptr);
            QCOMPARE(seen_icon, c.icon);
        }
    }

    void questionWithoutLabelsAsksYesOrNo()
    {
        next_action = click(t("BTN_YES"));
        QCOMPARE(gui_msgbox(GUI_MB_QUESTION, nullptr, "Sure?", nullptr, (const char *)nullptr), 0);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(seen_buttons, (QStringList{t("BTN_YES"), t("BTN_NO")}));
        QCOMPARE(seen_default, t("BTN_YES"));
        next_action = click(t("BTN_NO"));
        QCOMPARE(gui_msgbox(GUI_MB_QUESTION, nullptr, "Sure?", nullptr, (const char *)nullptr), 1);
        // gui_msgbox_ex with default index 1 makes No the default.
        next_action = nullptr;
        gui_msgbox_ex(GUI_MB_QUESTION, nullptr, "Sure?", nullptr, 0, 1, (const char *)nullptr);
        QCOMPARE(seen_default, t("BTN_NO"));
    }

    void threeLabelsWithCancelSecond()
    {
        const std::string cancel = gui_msgbox_text("BTN_CANCEL");
        gui_msgbox_built b = gui_msgbox_build(GUI_MB_WARNING, nullptr, "Save?", nullptr, 0, 0,
                                              {"Save", cancel, "Discard"});
        // An identifier is 1000 plus the button's position, except that the label equal to the
        // Cancel text gets 2. Discard, third, is thus 1002 and not 1001, while the answers stay
        // the plain positions 0, 1 and 2.
        QCOMPARE(b.ids, (std::vector<int>{1000, 2, 1002}));
        QCOMPARE(b.answers, (std::vector<int>{0, 1, 2}));
        QCOMPARE(b.escape_answer, 1);
        // This box was built but not run, so the caller has to delete it.
        delete b.box;

        const struct {
            std::function<void(QMessageBox *)> action;
            int answer;
        } cases[] = {
            {click("Discard"), 2},
            {click(QString::fromStdString(cancel)), 1},
            {click("Save"), 0},
            {press_escape, 1},
        };
        for (const auto &c : cases) {
            next_action = c.action;
            QCOMPARE(gui_msgbox(GUI_MB_WARNING, nullptr, "Save?", nullptr, "Save", cancel.c_str(), "Discard",
                                (const char *)nullptr),
                     c.answer);
            QCOMPARE(seen_buttons, (QStringList{"Save", QString::fromStdString(cancel), "Discard"}));
        }
    }

    void closedWithoutAButtonIsMinusOne()
    {
        // No Cancel among the labels: Escape does not answer, closing does.
        next_action = [](QMessageBox *box) {
            press_escape(box);
            QVERIFY(box->clickedButton() == nullptr);
            box->reject();
        };
        QCOMPARE(gui_msgbox(GUI_MB_QUESTION, nullptr, "Pick", nullptr, "Left", "Right", (const char *)nullptr), -1);
        // Even with a lone OK button, closing the box is not taken as OK: the result is -1, not 0.
        next_action = [](QMessageBox *box) { box->reject(); };
        QCOMPARE(gui_msgbox(GUI_MB_INFO, nullptr, "Note", nullptr, (const char *)nullptr), -1);
    }

    // gui_msgbox blocks the whole application even when it has an owner. The plain and ex forms
    // block just the owner's window, and without an owner the plain form falls back to blocking
    // the application.
    void plainBoxesBlockOnlyTheirWindow()
    {
        QWidget owner;
        Qt::WindowModality seen = Qt::NonModal;
        next_action = [&seen](QMessageBox *box) { seen = box->windowModality(); };
        gui_msgbox(GUI_MB_INFO, &owner, "All", nullptr, (const char *)nullptr);
        QCOMPARE(seen, Qt::ApplicationModal);
        gui_msgbox_plain(GUI_MB_INFO, &owner, "Owner only", nullptr, (const char *)nullptr);
        QCOMPARE(seen, Qt::WindowModal);
        gui_msgbox_ex(GUI_MB_INFO, &owner, "Owner only", nullptr, 0, 0, (const char *)nullptr);
        QCOMPARE(seen, Qt::WindowModal);
        gui_msgbox_plain(GUI_MB_INFO, nullptr, "No owner", nullptr, (const char *)nullptr);
        QCOMPARE(seen, Qt::ApplicationModal);
    }

    void defaultLabelByIndex()
    {
        next_action = nullptr;
        // The number before the labels is the default's position counted from 0, so 2 picks "c";
        // gui_msgbox takes no such number and uses the first label.
        gui_msgbox_ex(GUI_MB_INFO, nullptr, "Pick", nullptr, 0, 2, "a", "b", "c", (const char *)nullptr);
        QCOMPARE(seen_default, QString("c"));
        gui_msgbox(GUI_MB_INFO, nullptr, "Pick", nullptr, "a", "b", (const char *)nullptr);
        QCOMPARE(seen_default, QString("a"));
    }

    void withoutADisplayTheDefaultAnswers()
    {
        // With no hook on the offscreen platform a box cannot be shown, and the call returns the
        // default's position: 0 for Yes, 1 when the default index is 1.
        gui_msgbox_hooks.run = nullptr;
        QVERIFY(!gui_msgbox_can_show());
        QCOMPARE(gui_msgbox(GUI_MB_QUESTION, nullptr, "Sure?", nullptr, (const char *)nullptr), 0);
        QCOMPARE(gui_msgbox_ex(GUI_MB_QUESTION, nullptr, "Sure?", nullptr, 0, 1, (const char *)nullptr), 1);
        QCOMPARE(gui_msgbox_ex(GUI_MB_INFO, nullptr, "x", nullptr, 0, 1, "a", "b", (const char *)nullptr), 1);
        // Put back for the cases below, which rely on answer to click and record.
        gui_msgbox_hooks.run = answer;
    }

    void onceBoxIsSilencedByItsSetting()
    {
        // A value stored earlier would silence the first box, and its action would not run.
        winpref_delete("PasteSpecialDialog", "ClipLockWarning");
        // Ticked, then closed with OK: stored at the click.
        next_action = [](QMessageBox *box) {
            QVERIFY(box->checkBox());
            QCOMPARE(box->checkBox()->text(), t("CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN"));
            ui_press_shown(box->checkBox());
            ui_press_shown(box->buttons().front());
        };
        QCOMPARE(gui_msgbox_once(nullptr, "Locked", "The clipboard is locked", nullptr, "PasteSpecialDialog",
                                 "ClipLockWarning"),
                 1);
        char value[16];
        QCOMPARE(QString(winpref_get("PasteSpecialDialog", "ClipLockWarning", "", value, sizeof value)),
                 QString("1"));
        bool shown = false;
        next_action = [&shown](QMessageBox *) { shown = true; };
        // The silenced call returns 6 without showing a box, which differs from the 1 that OK gave
        // above.
        QCOMPARE(gui_msgbox_once(nullptr, "Locked", "x", nullptr, "PasteSpecialDialog", "ClipLockWarning"), 6);
        QVERIFY(!shown);
    }

    // Yes gives true and No gives false. The first question is checked by its main text and the
    // second by its informative text, so both halves of a fixed question are covered.
    void fixedQuestionsAboutTheData()
    {
        next_action = click(t("BTN_YES"));
        QVERIFY(gui_confirm_lose_changed_data(nullptr));
        QCOMPARE(seen_icon, QMessageBox::Warning);
        QCOMPARE(seen_text, t("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_1"));
        next_action = click(t("BTN_NO"));
        QVERIFY(!gui_confirm_replace_data(nullptr));
        QCOMPARE(seen_info, t("MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_2"));
    }

    // These answers are not button positions throughout: OK on a stop or abort box gives 1, but on
    // a note 0, and a note closed without a button gives 1. Questions give 0 for Yes and 1 for No.
    void kernelBoxesAnswerAsTheWindowCommandExpects()
    {
        gui_msgbox_install();
        const struct {
            int kind;
            std::function<void(QMessageBox *)> action;
            int answer;
            QMessageBox::Icon icon;
        } cases[] = {
            {MSGBOX_STOP, click(t("BTN_OK")), 1, QMessageBox::Critical},
            {MSGBOX_ABORT, click(t("BTN_OK")), 1, QMessageBox::Critical},
            {MSGBOX_NOTE, click(t("BTN_OK")), 0, QMessageBox::Information},
            {MSGBOX_NOTE2, [](QMessageBox *b) { b->reject(); }, 1, QMessageBox::Information},
            {MSGBOX_QUESTION, click(t("BTN_YES")), 0, QMessageBox::Question},
            {MSGBOX_QUESTION2, click(t("BTN_NO")), 1, QMessageBox::Question},
        };
        for (const auto &c : cases) {
            next_action = c.action;
            QCOMPARE(message_box(c.kind, nullptr, "Line one", "Line two", "", ""), c.answer);
            QCOMPARE(seen_icon, c.icon);
            // Unlike the split texts above, both lines stay together in the main text, and the two
            // empty lines add no trailing breaks.
            QCOMPARE(seen_text, QString("Line one\nLine two"));
        }
        app_link.message_box = nullptr;
    }
};

QTEST_MAIN(MsgBoxTest)
#include "gui_msgbox_test.moc"
