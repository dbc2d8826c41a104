// Yes/No questions answered from the keyboard and by the window manager's
// close box, on Xvfb with a window manager: each kind of question the
// message-box layer builds (Yes and No given as labels, the question's own
// Yes and No, the dialogs' Yes/No box, and a three-button one with Cancel)
// is answered with keys typed through the X server (Escape, Alt and the
// button's underlined letter, Return on the default button) or its close
// box clicked. Escape and the close box answer No, or Cancel where there
// is one. A picture of each question is kept.
#include <QtTest>

#include <QMessageBox>
#include <QProcess>

#include "kernel/interp/core/files/adopath.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// Asks the question of the kind; the answer as the caller of that kind
// reads it: "yes", "no", "cancel", or "none" (closed without an answer).
QString ask(const QString &kind)
{
    const std::string yes = gui_msgbox_text("BTN_YES"), no = gui_msgbox_text("BTN_NO"),
                      cancel = gui_msgbox_text("BTN_CANCEL");
    if (kind == QLatin1String("labels")) {
        const int a = gui_msgbox(GUI_MB_WARNING, nullptr, "Replace the file?", nullptr, yes.c_str(), no.c_str(),
                                 (const char *)nullptr);
        return a == 0 ? "yes" : a == 1 ? "no" : "none";
    }
    if (kind == QLatin1String("question")) {
        const int a = gui_msgbox(GUI_MB_QUESTION, nullptr, "Reset the file associations?", nullptr,
                                 (const char *)nullptr);
        return a == 0 ? "yes" : a == 1 ? "no" : "none";
    }
    if (kind == QLatin1String("dialog")) {
        const int a = gui_dialog_message_box(nullptr, "Go on?", "Korva", 0x24);
        return a == 6 ? "yes" : a == 7 ? "no" : a == 2 ? "cancel" : "none";
    }
    if (kind == QLatin1String("no default")) {
        const int a = gui_msgbox_ex(GUI_MB_QUESTION, nullptr, "Drop the variables?", nullptr, 0, 1,
                                    (const char *)nullptr);
        return a == 0 ? "yes" : a == 1 ? "no" : "none";
    }
    if (kind == QLatin1String("pick")) {
        const int a = gui_msgbox(GUI_MB_INFO, nullptr, "Which side?", nullptr, "Left", "Right", (const char *)nullptr);
        return a == 0 ? "left" : a == 1 ? "right" : "none";
    }
    if (kind == QLatin1String("save")) {
        const int a = gui_msgbox(GUI_MB_WARNING, nullptr, "The data have changed.", nullptr, "Save", "Don't Save",
                                 cancel.c_str(), (const char *)nullptr);
        return a == 0 ? "save" : a == 1 ? "don't save" : a == 2 ? "cancel" : "none";
    }
    if (kind == QLatin1String("one")) {
        const int a = gui_msgbox(GUI_MB_ERROR, nullptr, "The file could not be read.", nullptr, (const char *)nullptr);
        return a == 0 ? "ok" : "none";
    }
    const int a = gui_msgbox(GUI_MB_WARNING, nullptr, "Save the changes?", nullptr, yes.c_str(), no.c_str(),
                             cancel.c_str(), (const char *)nullptr);
    return a == 0 ? "yes" : a == 1 ? "no" : a == 2 ? "cancel" : "none";
}

}  // namespace

class MsgBoxKeysXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
    }
    void answered_data();
    void answered();
};

void MsgBoxKeysXwmTest::answered_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    const struct {
        const char *kind, *how, *expected;
    } rows[] = {
        {"labels", "Escape", "no"},       {"labels", "close box", "no"},   {"labels", "alt+y", "yes"},
        {"labels", "alt+n", "no"},        {"labels", "Return", "yes"},     {"question", "Escape", "no"},
        {"question", "close box", "no"},  {"question", "alt+y", "yes"},    {"question", "alt+n", "no"},
        {"question", "Return", "yes"},    {"dialog", "Escape", "no"},      {"dialog", "close box", "no"},
        {"dialog", "alt+y", "yes"},       {"dialog", "alt+n", "no"},       {"dialog", "Return", "yes"},
        {"three", "Escape", "cancel"},    {"three", "close box", "cancel"}, {"three", "alt+n", "no"},
        {"three", "alt+c", "cancel"},     {"three", "alt+y", "yes"},       {"three", "Return", "yes"},
        // The default moved to No: Return answers No.
        {"no default", "Return", "no"},   {"no default", "alt+y", "yes"},
        // Labels none of Yes, No, Cancel: Escape and the close box answer
        // nothing; each label's first letter free is its key.
        {"pick", "Escape", "none"},       {"pick", "close box", "none"},   {"pick", "Return", "left"},
        {"pick", "alt+r", "right"},       {"pick", "alt+l", "left"},
        // Two labels with the same first letter: the second takes its next.
        {"save", "alt+s", "save"},        {"save", "alt+d", "don't save"}, {"save", "alt+c", "cancel"},
        {"save", "Return", "save"},       {"save", "Escape", "cancel"},
        // One OK button: Return and the close box answer it.
        {"one", "Return", "ok"},          {"one", "close box", "ok"},
    };
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(r.kind, r.how))) << r.kind << r.how << r.expected;
}

void MsgBoxKeysXwmTest::answered()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    bool up = false, sent = false, active = false;
    QPointer<QWidget> shown;
    qt_when_modal([&](QWidget *box) {
        up = true;
        shown = box;
        // The question has the keyboard before the keys go (a loaded
        // machine's window manager may take a while to give it).
        for (int i = 0; i < 4 && !box->isActiveWindow(); ++i) {
            box->raise();
            box->activateWindow();
            QTest::qWaitForWindowActive(box, 5000);
        }
        active = box->isActiveWindow();
        QTest::qWait(100);
        qt_keep_picture(box, QStringLiteral("msgbox_keys_%1.png").arg(kind));
        if (how == QLatin1String("close box"))
            sent = ui_x_click_close_box(box);
        else
            sent = ui_x_keys({how});
        // A question that took nothing stays: closed for the next row,
        // reported below.
        QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 3000);
        if (shown && shown->isVisible()) {
            if (auto *mb = qobject_cast<QMessageBox *>(shown.data()))
                mb->done(-1);
        }
    });
    const QString got = ask(kind);
    QVERIFY(up);
    QVERIFY2(active, "the question never had the keyboard");
    QVERIFY2(sent, "the keys or the click could not be sent");
    QCOMPARE(got, expected);
}

QTEST_MAIN(MsgBoxKeysXwmTest)
#include "msgbox_keys_xwm_test.moc"
