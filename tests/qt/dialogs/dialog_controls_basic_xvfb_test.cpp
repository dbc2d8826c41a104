// The plain controls of a dialog on a real X server, as a user meets them:
// the bar's captions, push buttons and the texts their labels evaluate to,
// an edit field's whole text in the command the dialog builds, file names
// with awkward characters chosen in the file chooser, and a child dialog
// whose OK hands its command back to the parent. Driven by mouse clicks and
// keys on the widgets, checked in the widgets, the objects and the built
// command.
#include <fstream>
#include <functional>
#include <memory>

#include "include/korva/host/exp_host.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/qt/dialogs/desktop_dialogs.h"
#include "tests/qt/dialogs/dialog_fixture.h"

// Qt after the kernel headers: its "slots" macro would break them.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QAbstractProxyModel>
#include <QtTest>

namespace {

using F = dialog_fixture;

QPushButton *push(const std::string &path) { return qobject_cast<QPushButton *>(F::widget(path)); }

std::string macro(const char *name)
{
    const char *v = mac_value(name);
    return v ? v : "<undefined>";
}

// Acts on the next modal window of type T once it is up (polled, with a
// bound, so that a test whose click opened nothing does not wait forever).
template <class T>
std::shared_ptr<bool> when_up(std::function<void(T *)> act)
{
    auto came = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = poll;
    *poll = [came, act, self](int left) {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            *came = true;
            act(d);
            return;
        }
        if (left > 0)
            if (auto again = self.lock())
                QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
    };
    QTimer::singleShot(20, [poll] { (*poll)(1000); });
    return came;
}

// Clicks a file in the chooser's list, Ctrl held to add it to the
// selection, as a user picks a name that cannot be typed.
void click_file(QFileDialog *d, const QString &path, bool add)
{
    auto *model = d->findChild<QFileSystemModel *>();
    auto *list = d->findChild<QListView *>("listView");
    QVERIFY(model && list);
    const QModelIndex source = model->index(path);
    QVERIFY(source.isValid());
    QModelIndex shown;
    QTRY_VERIFY((shown = qobject_cast<QAbstractProxyModel *>(list->model())
                             ? qobject_cast<QAbstractProxyModel *>(list->model())->mapFromSource(source)
                             : source)
                    .isValid());
    list->scrollTo(shown);
    const QRect r = list->visualRect(shown);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, r.center());
}

}  // namespace

class DialogControlsBasicXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(F::start());
        // The keyboard ring the Command window types its lines into.
        if (!kbd_ring.capacity)
            QCOMPARE(kbd_ring_setup(65536), 0);
    }
    void cleanupTestCase() { F::close_down(); }
    void cleanup() { F::between_tests(); }

    // The bar's buttons read what the interface texts say, as a user sees
    // them, and a push button's label, tooltip and size come from its
    // statement and its member programs.
    void barAndPushButtons()
    {
        mac_store("dlgtest_word", "Weighted");
        F::write("btn", "VERSION 14.0\nPOSITION . . 320 200\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
                        "DIALOG main, title(\"Buttons\")\nBEGIN\n"
                        "  BUTTON b 10 10 . ., label(Press) onpush(program pressed) tooltip(\"Runs it\")\n"
                        "  BUTTON r 10 40 120 ., label(\"resource ui_ex BTN_CANCEL\")\n"
                        "  BUTTON h 10 70 . ., label(Hidden) onpush(program pressed)\n"
                        "END\nPROGRAM pressed\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show btn"), 0);
        QWidget *w = F::window("btn_dlg");
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        struct caption {
            const char *path;
            const char *text;
        } captions[] = {{"btn_dlg.ok1", "OK"}, {"btn_dlg.can1", "Cancel"}, {"btn_dlg.sub1", "Submit"},
                        {"btn_dlg.main.b", "Press"}, {"btn_dlg.main.r", "Cancel"}};
        for (const caption &c : captions) {
            QPushButton *b = push(c.path);
            QVERIFY2(b, c.path);
            QCOMPARE(b->text(), QString::fromUtf8(c.text));
        }
        QPushButton *b = push("btn_dlg.main.b");
        // A button without a size is 80 by 22 units.
        const double ax = std::max(1.0, dlg_screen_scale(1)), ay = std::max(1.0, dlg_screen_scale(0));
        QCOMPARE(b->size(), QSize((int)(80 * ax), (int)(22 * ay)));
        QCOMPARE(b->toolTip(), QStringLiteral("Runs it"));
        // A click runs its action, once; a disabled one runs nothing.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(F::runs, std::vector<std::string>{"pressed"});
        struct row {
            const char *line;
            std::function<bool()> holds;
            const char *what;
        } rows[] = {
            {".btn_dlg.main.b.setlabel resource ui_ex BTN_OK", [b] { return b->text() == "OK"; }, "resource"},
            {".btn_dlg.main.b.setlabel global dlgtest_word", [b] { return b->text() == "Weighted"; }, "global"},
            {".btn_dlg.main.b.setlabel literal \"a, b\"", [b] { return b->text() == "a, b"; }, "literal"},
            {".btn_dlg.main.b.setlabel class btn_dlg.main.b.label", [b] { return b->text() == "a, b"; },
             "class"},
            {".btn_dlg.main.b.formatlabel \"{0} of {1}\" 3 \"global dlgtest_word\"",
             [b] { return b->text() == "3 of Weighted"; }, "formatlabel"},
            {".btn_dlg.main.b.setlabel \"Two words\"", [b] { return b->text() == "Two words"; }, "quoted"},
            {".btn_dlg.main.b.settooltip global dlgtest_word", [b] { return b->toolTip() == "Weighted"; },
             "tooltip"},
            {".btn_dlg.main.b.disable", [b] { return !b->isEnabled(); }, "disable"},
            {".btn_dlg.main.h.hide", [] { return push("btn_dlg.main.h")->isHidden(); }, "hide"},
            {".btn_dlg.main.b.setposition . . 120 30",
             [b, ax, ay] { return b->size() == QSize((int)(120 * ax), (int)(30 * ay)); }, "setposition"},
        };
        for (const row &r : rows) {
            QVERIFY2(F::run(r.line) == 0, r.line);
            QVERIFY2(r.holds(), qPrintable(QStringLiteral("%1: %2").arg(r.what, push("btn_dlg.main.b")->text())));
        }
        F::runs.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(F::runs, std::vector<std::string>{});
        QCOMPARE(F::run(".btn_dlg.main.b.enable"), 0);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Space);
        QCOMPARE(F::runs, std::vector<std::string>{"pressed"});
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_buttons.png");
    }

    // Defaults evaluated as the dialog opens (a global, a c() value, a
    // literal; a default has no resource form: it shows as written), and
    // withvalue handing what
    // the user typed to another control's member, exactly as typed.
    void defaultsAndWithvalue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("words") << QStringLiteral("mpg weight");
        QTest::newRow("hostile bytes") << QStringLiteral("a\"b `c' $x d\"' e");
    }
    void defaultsAndWithvalue()
    {
        QFETCH(QString, typed);
        mac_store("dlgtest_word", "Weighted");
        mac_store("x", "EXPANDED");
        static int row = 0;
        const std::string name = "dv" + std::to_string(++row);
        F::write(name, "VERSION 14.0\nPOSITION . . 320 200\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Defaults\")\nBEGIN\n"
                       "  EDIT g 10 10 200 ., default(global dlgtest_word)\n"
                       "  EDIT r 10 35 200 ., default(\"resource ui_ex BTN_CANCEL\")\n"
                       "  EDIT c 10 60 200 ., default(\"c(N)\")\n"
                       "  EDIT l 10 85 200 ., default(literal plain)\n"
                       "  EDIT from 10 110 200 .\n"
                       "  EDIT to 10 135 200 .\n"
                       "  BUTTON b 10 160 . ., label(Copy) onpush(script dup)\n"
                       "END\nSCRIPT dup\nBEGIN\n  main.from.withvalue main.to.setvalue @\nEND\n");
        QCOMPARE(F::run("_dialog show " + name), 0);
        auto field = [&](const char *c) { return qobject_cast<QLineEdit *>(F::widget(name + "_dlg.main." + c)); };
        QVERIFY(field("from") && QTest::qWaitForWindowExposed(field("from")->window()));
        struct shown {
            const char *control;
            const char *text;
        } defaults[] = {{"g", "Weighted"}, {"r", "resource ui_ex BTN_CANCEL"}, {"c", "0"}, {"l", "plain"}};
        for (const shown &d : defaults)
            QVERIFY2(field(d.control)->text() == QString::fromUtf8(d.text),
                     qPrintable(QStringLiteral("%1 shows %2").arg(d.control, field(d.control)->text())));
        QLineEdit *from = field("from");
        from->setFocus();
        QTRY_VERIFY(from->hasFocus());
        QTest::keyClicks(from, typed);
        QCOMPARE(QString::fromStdString(F::str(name + "_dlg.main.from.value")), typed);
        QTest::mouseClick(push(name + "_dlg.main.b"), Qt::LeftButton);
        QCOMPARE(field("to")->text(), typed);
        QCOMPARE(QString::fromStdString(F::str(name + "_dlg.main.to.value")), typed);
    }

    // A button opens a child dialog; what the user types there comes back
    // into the parent when the child's OK is pressed: the child's command
    // lands in the parent's property named by setExitString and the parent's
    // action named by setOkAction runs. The child is named for the family's
    // base and counted on it, and a second opening reuses its name.
    void childDialogHandsItsCommandToTheParent()
    {
        F::write("par", "VERSION 14.0\nPOSITION . . 300 120\nOK ok1\nCANCEL can1\n"
                        "DIALOG main, title(\"Parent\")\nBEGIN\n"
                        "  BUTTON b 10 10 . ., label(More) onpush(script open_kid)\n"
                        "  EDIT e 10 40 250 .\nEND\n"
                        "SCRIPT PREINIT\nBEGIN\n  create STRING kidcmd\nEND\n"
                        "SCRIPT open_kid\nBEGIN\n  create CHILD kid AS k\n  k.setExitString kidcmd\n"
                        "  k.setOkAction \"script got\"\n  k.settitle \"Kid options\"\nEND\n"
                        "SCRIPT got\nBEGIN\n  main.e.setvalue class kidcmd.value\nEND\n");
        F::write("kid", "VERSION 14.0\nPOSITION . . 220 80\nOK ok1\nCANCEL can1\nSUBMIT sub1\n"
                        "DIALOG main, title(\"Kid\")\nBEGIN\n  EDIT t 10 10 150 .\nEND\n"
                        "PROGRAM command\nBEGIN\n  put \"opt(\" main.t \")\"\nEND\n");
        QCOMPARE(F::run("_dialog show par"), 0);
        QPushButton *more = push("par_dlg.main.b");
        QVERIFY(more && QTest::qWaitForWindowExposed(more->window()));
        // The child is worked in as a user does once it is up, whether the
        // click waits for it or not.
        auto work_child = [](const char *typed, const char *button, QString *title, bool *submit_shown) {
            auto poll = std::make_shared<std::function<void(int)>>();
            std::weak_ptr<std::function<void(int)>> self = poll;
            *poll = [=](int left) {
                auto *t = qobject_cast<QLineEdit *>(F::widget("par_c1.main.t"));
                if (t && t->isVisible()) {
                    *title = t->window()->windowTitle();
                    QWidget *sub = F::widget("par_c1.sub1");
                    *submit_shown = sub && sub->isVisible();
                    t->setFocus();
                    QTest::keyClicks(t, typed);
                    QTest::mouseClick(F::widget(std::string("par_c1.") + button), Qt::LeftButton);
                    return;
                }
                if (left > 0)
                    if (auto again = self.lock())
                        QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
            };
            QTimer::singleShot(20, [poll] { (*poll)(1000); });
        };
        QString title;
        bool submit_shown = true;
        work_child("robust", "ok1", &title, &submit_shown);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_COMPARE(QString::fromStdString(F::str("par_dlg.main.e.value")), QStringLiteral("opt(robust)"));
        QTRY_VERIFY(!F::on_screen("par_c1"));
        QCOMPARE(title, QStringLiteral("Kid options"));
        QVERIFY(!submit_shown);   // a child shows Submit only when allowed
        QCOMPARE(qobject_cast<QLineEdit *>(F::widget("par_dlg.main.e"))->text(), QStringLiteral("opt(robust)"));
        QCOMPARE(F::str("par_dlg.k._dlg_rsrcname"), std::string("par_c1"));
        QCOMPARE(F::num("par_dlg._dlg_childCount.value"), 1.0);
        // Opened again: the same name, the counter unchanged; its Cancel
        // hands nothing back.
        work_child("level(90)", "can1", &title, &submit_shown);
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(!F::on_screen("par_c1"));
        QCOMPARE(F::num("par_dlg._dlg_childCount.value"), 1.0);
        QCOMPARE(F::str("par_dlg.main.e.value"), std::string("opt(robust)"));
    }

    // A check box's member programs on the screen: a plain box is as wide
    // as its label needs and never wider than declared; a group box's check
    // box rides on the group's top edge, 10 pixels in, when the group moves;
    // a click turns the box off and on with its actions.
    void checkBoxLabelsAndPlaces()
    {
        F::write("cb", "VERSION 14.0\nPOSITION . . 320 200\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Boxes\")\nBEGIN\n"
                       "  CHECKBOX c 10 10 100 ., label(Hi) onclickon(program on) onclickoff(program off)\n"
                       "  CHECKBOX g 10 40 200 60, label(Group) groupbox\n"
                       "END\nPROGRAM on\nBEGIN\nEND\nPROGRAM off\nBEGIN\nEND\n");
        QCOMPARE(F::run("_dialog show cb"), 0);
        auto *c = qobject_cast<QCheckBox *>(F::widget("cb_dlg.main.c"));
        QVERIFY(c && QTest::qWaitForWindowExposed(c->window()));
        const double ax = std::max(1.0, dlg_screen_scale(1));
        const int declared = (int)(100 * ax);
        const int narrow = c->width();
        QVERIFY(narrow < declared);
        QCOMPARE(F::run(".cb_dlg.main.c.setlabel \"A label much wider than its box could ever show\""), 0);
        QCOMPARE(c->text(), QStringLiteral("A label much wider than its box could ever show"));
        QCOMPARE(c->width(), declared);
        QCOMPARE(F::run(".cb_dlg.main.c.setlabel Hi"), 0);
        QCOMPARE(c->width(), narrow);
        QWidget *group = F::widget("cb_dlg.main.g", "cwnd2");
        QWidget *g = F::widget("cb_dlg.main.g");
        QVERIFY(group && g);
        QCOMPARE(F::run(".cb_dlg.main.g.setposition 20 90 250 70"), 0);
        QCOMPARE(g->pos(), group->pos() + QPoint(10, -3));
        QCOMPARE(group->width(), (int)(250 * ax));
        // A click on the box itself.
        F::runs.clear();
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        QCOMPARE(F::runs, (std::vector<std::string>{"on", "off"}));
        QCOMPARE(F::num("cb_dlg.main.c.value"), 0.0);
    }

    // What the user typed or pasted into an edit field reaches the command
    // whole, as far as the field lets it grow; a longest length holds the
    // typing at that many characters.
    void editFieldHandsOverItsWholeText_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("pasted");
        QTest::addColumn<int>("kept");
        QTest::newRow("edit, max above the setvalue limit") << QStringLiteral("EDIT e 10 10 300 ., max(3000)") << 2600 << 2600;
        QTest::newRow("edit, text cut at max") << QStringLiteral("EDIT e 10 10 300 ., max(2500)") << 2600 << 2500;
        QTest::newRow("edit, no max") << QStringLiteral("EDIT e 10 10 300 .") << 3000 << 3000;
        QTest::newRow("edit, short max") << QStringLiteral("EDIT e 10 10 300 ., max(4)") << 10 << 4;
        QTest::newRow("file field") << QStringLiteral("FILE e 10 10 300 ., label(Browse)") << 6000 << 6000;
        QTest::newRow("combo box's field") << QStringLiteral("COMBOBOX e 10 10 300 ., dropdown") << 3000 << 3000;
        QTest::newRow("expression field") << QStringLiteral("EXP e 10 10 300 ., label(Create)") << 6000 << 6000;
    }
    void editFieldHandsOverItsWholeText()
    {
        QFETCH(QString, control);
        QFETCH(int, pasted);
        QFETCH(int, kept);
        // A dialog of its own for each kind of control: a dialog keeps its
        // controls' values between uses, by name and class.
        static int row = 0;
        const std::string name = "long" + std::to_string(++row);
        F::write(name, "VERSION 14.0\nPOSITION . . 320 100\nOK ok1\nCANCEL can1\n"
                         "DIALOG main, title(\"Long\")\nBEGIN\n  " + control.toStdString() +
                             "\nEND\nPROGRAM command\nBEGIN\n  put \"global dlgtest_long \"\n  put main.e\nEND\n");
        const char *part = control.startsWith("EDIT") ? "cwnd" : "cwnd2";
        QCOMPARE(F::run("_dialog show " + name), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget(name + "_dlg.main.e", part));
        QVERIFY(e && QTest::qWaitForWindowExposed(e->window()));
        QString text;
        for (int i = 0; i < pasted; ++i)
            text += QChar('a' + i % 26);
        QApplication::clipboard()->setText(text);
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(e->text().size(), kept);
        QCOMPARE(F::str(name + "_dlg.main.e.value"), text.left(kept).toStdString());
        QTest::mouseClick(push(name + "_dlg.ok1"), Qt::LeftButton);
        QTRY_VERIFY(!F::cmdwin.empty());
        QCOMPARE(F::cmdwin, "global dlgtest_long " + text.left(kept).toStdString());
    }

    // A long expression typed into an expression field goes through the
    // expression builder and back whole: OK gives back all it was given.
    void longExpressionThroughTheBuilder()
    {
        F::write("lx", "VERSION 14.0\nPOSITION . . 320 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Exp\")\nBEGIN\n  EXP e 10 10 290 ., label(\"Create...\")\nEND\n");
        QCOMPARE(F::run("_dialog show lx"), 0);
        auto *field = qobject_cast<QLineEdit *>(F::widget("lx_dlg.main.e", "cwnd2"));
        QVERIFY(field && QTest::qWaitForWindowExposed(field->window()));
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += i % 7 ? QChar('x') : QChar(' ');
        text += QString::fromUtf8(" & \xC3\xA9t\xC3\xA9 > 1");
        QApplication::clipboard()->setText(text);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(field->text(), text);
        QString seen;
        auto poll = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = poll;
        *poll = [&seen, self](int left) {
            QWidget *b = desktop_expression_builder();
            if (b) {
                if (auto *edit = b->findChild<QPlainTextEdit *>("expression"))
                    seen = edit->toPlainText();
                QTest::mouseClick(b->findChild<QPushButton *>(QStringLiteral("button%1").arg(EXP_ID_OK)),
                                  Qt::LeftButton);
                return;
            }
            if (left > 0)
                if (auto again = self.lock())
                    QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
        };
        QTimer::singleShot(20, [poll] { (*poll)(1000); });
        QTest::mouseClick(F::widget("lx_dlg.main.e"), Qt::LeftButton);
        QTRY_VERIFY(!desktop_expression_builder());
        QCOMPARE(seen, text);
        QCOMPARE(field->text(), text);
        QCOMPARE(QString::fromStdString(F::str("lx_dlg.main.e.value")), text);
    }

    // A file field's member programs act on both its field and its button.
    void fileFieldMembersActOnBothParts()
    {
        F::write("fb", "VERSION 14.0\nPOSITION . . 360 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"File\")\nBEGIN\n  FILE f 10 10 200 ., label(\"Browse...\")\nEND\n");
        QCOMPARE(F::run("_dialog show fb"), 0);
        QWidget *field = F::widget("fb_dlg.main.f", "cwnd2");
        auto *button = push("fb_dlg.main.f");
        QVERIFY(field && button && QTest::qWaitForWindowExposed(button->window()));
        const double ax = std::max(1.0, dlg_screen_scale(1)), ay = std::max(1.0, dlg_screen_scale(0));
        struct row {
            const char *line;
            std::function<bool()> holds;
            const char *what;
        } rows[] = {
            {".fb_dlg.main.f.setlabel \"Pick...\"", [button] { return button->text() == "Pick..."; }, "setlabel"},
            {".fb_dlg.main.f.disable", [=] { return !field->isEnabled() && !button->isEnabled(); }, "disable"},
            {".fb_dlg.main.f.enable", [=] { return field->isEnabled() && button->isEnabled(); }, "enable"},
            {".fb_dlg.main.f.hide", [=] { return field->isHidden() && button->isHidden(); }, "hide"},
            {".fb_dlg.main.f.show", [=] { return field->isVisible() && button->isVisible(); }, "show"},
            // Keeps the stored place (a unit above the statement's y, two
            // units taller): the field moves there, the button a unit above.
            {".fb_dlg.main.f.setposition . . 300 .",
             [=] {
                 return field->y() == (int)(9 * ay) && field->height() == (int)(22 * ay) &&
                        button->x() + button->width() == (int)(10 * ax) + (int)(300 * ax) &&
                        field->width() == (int)(300 * ax) - (int)(80 * ax) - 1;
             },
             "setposition"},
        };
        for (const row &r : rows) {
            QVERIFY2(F::run(r.line) == 0, r.line);
            QVERIFY2(r.holds(), r.what);
        }
    }

    // An edit field's own actions: a click on it runs onclick, Enter runs
    // onreturnkey and then presses OK like any Enter; a password field
    // shows no text but hands it over.
    void editFieldActionsAndPassword()
    {
        F::write("ea", "VERSION 14.0\nPOSITION . . 320 120\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Actions\")\nBEGIN\n"
                       "  EDIT e 10 10 200 ., onclick(program clicked) onreturnkey(program returned)\n"
                       "  EDIT p 10 40 200 ., password\nEND\n"
                       "PROGRAM clicked\nBEGIN\nEND\nPROGRAM returned\nBEGIN\nEND\n"
                       "PROGRAM command\nBEGIN\n  put \"global dlgtest_pw \"\n  put main.p\nEND\n");
        QCOMPARE(F::run("_dialog show ea"), 0);
        auto *e = qobject_cast<QLineEdit *>(F::widget("ea_dlg.main.e"));
        auto *p = qobject_cast<QLineEdit *>(F::widget("ea_dlg.main.p"));
        QVERIFY(e && p && QTest::qWaitForWindowExposed(e->window()));
        QCOMPARE(p->echoMode(), QLineEdit::Password);
        QTest::mouseClick(p, Qt::LeftButton);
        QTRY_VERIFY(p->hasFocus());
        QTest::keyClicks(p, "s3cret");
        QCOMPARE(F::str("ea_dlg.main.p.value"), std::string("s3cret"));
        F::runs.clear();
        QTest::mouseClick(e, Qt::LeftButton);
        QTRY_VERIFY(e->hasFocus());
        QCOMPARE(F::runs, std::vector<std::string>{"clicked"});
        F::runs.clear();
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(!F::runs.empty());
        QCOMPARE(F::runs.front(), std::string("returned"));
        QTRY_VERIFY(!F::on_screen("ea_dlg"));
        QCOMPARE(F::cmdwin, std::string("global dlgtest_pw s3cret"));
    }

    // A field of several lines with a longest length takes no more
    // characters than that, typed or pasted, wherever they go in.
    void severalLinesKeepTheirLimit()
    {
        F::write("ml", "VERSION 14.0\nPOSITION . . 320 120\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Lines\")\nBEGIN\n  EDIT m 10 10 290 60, multiline max(8)\nEND\n"
                       "PROGRAM command\nBEGIN\n  put \"global dlgtest_ml \"\n  put main.m\nEND\n");
        QCOMPARE(F::run("_dialog show ml"), 0);
        auto *m = qobject_cast<QPlainTextEdit *>(F::widget("ml_dlg.main.m"));
        QVERIFY(m && QTest::qWaitForWindowExposed(m->window()));
        m->setFocus();
        QTRY_VERIFY(m->hasFocus());
        QTest::keyClicks(m, "abcdefghij");
        QCOMPARE(m->toPlainText(), QStringLiteral("abcdefgh"));
        QCOMPARE(F::str("ml_dlg.main.m.value"), std::string("abcdefgh"));
        // A paste in the middle keeps what was there.
        QTest::keyClick(m, Qt::Key_Home);
        QTest::keyClick(m, Qt::Key_Delete);
        QTest::keyClick(m, Qt::Key_Delete);
        QApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m->toPlainText(), QStringLiteral("XYcdefgh"));
        QCOMPARE(F::str("ml_dlg.main.m.value"), std::string("XYcdefgh"));
    }

    // Line ends pasted into a one-line field become blanks: the field
    // shows what the dialog's command gets, and no line end of the pasted
    // text starts a second command in the Command window.
    void pastedLineEndsStayInTheLine_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("edit") << QStringLiteral("EDIT e 10 10 290 .");
        QTest::newRow("file field") << QStringLiteral("FILE e 10 10 290 ., label(Browse)");
        QTest::newRow("expression field") << QStringLiteral("EXP e 10 10 290 ., label(Create)");
        QTest::newRow("combo box's field") << QStringLiteral("COMBOBOX e 10 10 290 ., dropdown");
        QTest::newRow("regular combo box's field") << QStringLiteral("COMBOBOX e 10 10 290 60");
    }
    void pastedLineEndsStayInTheLine()
    {
        QFETCH(QString, control);
        static int row = 0;
        const std::string name = "le" + std::to_string(++row);
        F::write(name, "VERSION 14.0\nPOSITION . . 320 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Lines\")\nBEGIN\n  " + control.toStdString() +
                           "\nEND\nPROGRAM command\nBEGIN\n  put \"global dlgtest_le \"\n  put main.e\nEND\n");
        QCOMPARE(F::run("_dialog show " + name), 0);
        const char *part = control.startsWith("EDIT") ? "cwnd" : "cwnd2";
        auto *e = qobject_cast<QLineEdit *>(F::widget(name + "_dlg.main.e", part));
        if (!e)   // a drop-down combo box's field is its line edit
            if (auto *c = qobject_cast<QComboBox *>(F::widget(name + "_dlg.main.e")))
                e = c->lineEdit();
        QVERIFY(e && QTest::qWaitForWindowExposed(e->window()));
        QApplication::clipboard()->setText(QStringLiteral("one\ntwo\rthree\r\nfour"));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("one two three four"));
        QCOMPARE(QString::fromStdString(F::str(name + "_dlg.main.e.value")).toLatin1().toPercentEncoding(), QByteArray("one%20two%20three%20four"));
        QTest::mouseClick(push(name + "_dlg.ok1"), Qt::LeftButton);
        QTRY_COMPARE(F::cmdwin, std::string("global dlgtest_le one two three four"));
    }

    // Several files chosen at once: each name one string of the value by
    // the command line's quoting rule, so that the command the dialog
    // builds gets every name exactly, whatever characters it holds.
    void chosenFileNamesReachTheCommandAsThemselves()
    {
        const QString files = QString::fromStdString(F::dir) + "/awkward";
        QVERIFY(QDir().mkpath(files));
        const QStringList names = {"plain.do", "cost$x.do", "q`uote'.do", "it's.do"};
        for (const QString &n : names) {
            QFile f(files + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        mac_store("x", "EXPANDED");
        F::write("fm", "VERSION 14.0\nPOSITION . . 330 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Files\")\nBEGIN\n"
                       "  BROWSE m 10 10 300 ., label(\"Several...\") multiselect\n"
                       "END\nPROGRAM command\nBEGIN\n  put \"global dlgtest_files list \"\n  put main.m\nEND\n");
        QCOMPARE(F::run("_dialog show fm"), 0);
        QPushButton *several = push("fm_dlg.main.m");
        QVERIFY(several && QTest::qWaitForWindowExposed(several->window()));
        auto came = when_up<QFileDialog>([&](QFileDialog *d) {
            // The names are picked in the list, Ctrl held for the second and
            // third, as a user chooses several files. (Typed into the name
            // field as quoted names, the chooser's own completion can rewrite
            // the field while it reads the folder, keeping only the first.)
            F::show_folder(d, files);
            bool first = true;
            for (const QString &n : names.mid(1)) {
                click_file(d, files + "/" + n, !first);
                first = false;
            }
            QTRY_COMPARE(d->selectedFiles().size(), names.size() - 1);
            QTest::keyClick(d->findChild<QListView *>("listView"), Qt::Key_Return);
        });
        QTest::mouseClick(several, Qt::LeftButton);
        QTRY_VERIFY(*came);
        QTRY_VERIFY(F::str("fm_dlg.main.m.value") != "");
        QTest::mouseClick(push("fm_dlg.ok1"), Qt::LeftButton);
        QTRY_VERIFY(!F::cmdwin.empty());
        // The command runs as the Command window hands it over, typed (read,
        // expanded, executed): its strings are the names, no macro expanded
        // inside them.
        qt_run_typed(F::cmdwin);
        std::string want = "list";
        for (const QString &n : names.mid(1))
            want += " \"" + (files + "/" + n).toStdString() + "\"";
        QCOMPARE(QString::fromStdString(macro("dlgtest_files")), QString::fromStdString(want));
    }

    // One file chosen by a click in the chooser's list and put into the
    // command as a quoted option argument: the command gets the name
    // exactly; a name no string carries stops the command with a box.
    void chosenFileAsAQuotedOption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << QStringLiteral("plain.dta") << false;
        QTest::newRow("dollar") << QStringLiteral("cost$x.dta") << false;
        QTest::newRow("backquote and quote") << QStringLiteral("q`uote'.dta") << false;
        QTest::newRow("double quotes") << QStringLiteral("say\"hi\".dta") << false;
        QTest::newRow("blank and backslash") << QStringLiteral("a b\\$x.dta") << false;
        QTest::newRow("closing compound quote") << QStringLiteral("bad\"'.dta") << true;
    }
    void chosenFileAsAQuotedOption()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const QString files = QString::fromStdString(F::dir) + "/one" + QString::number(qHash(name));
        QVERIFY(QDir().mkpath(files));
        QFile f(files + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        mac_store("x", "EXPANDED");
        mac_store("dlgtest_one", "none");
        F::write("fq", "VERSION 14.0\nPOSITION . . 330 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"File\")\nBEGIN\n"
                       "  FILE f 10 10 300 ., label(\"Browse...\") option(using)\n"
                       "END\nPROGRAM command\nBEGIN\n  put \"global dlgtest_one list \"\n"
                       "  optionarg /quoted main.f\nEND\n");
        QCOMPARE(F::run("_dialog show fq"), 0);
        QPushButton *browse = push("fq_dlg.main.f");
        QVERIFY(browse && QTest::qWaitForWindowExposed(browse->window()));
        auto came = when_up<QFileDialog>([&](QFileDialog *d) {
            F::show_folder(d, files);
            click_file(d, files + "/" + name, false);
            QTest::keyClick(d->findChild<QListView *>("listView"), Qt::Key_Return);
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        QTRY_VERIFY(*came);
        QTRY_COMPARE(QString::fromStdString(F::str("fq_dlg.main.f.value")), files + "/" + name);
        if (refused) {
            QString said;
            auto boxed = when_up<QMessageBox>([&](QMessageBox *box) {
                said = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::mouseClick(push("fq_dlg.ok1"), Qt::LeftButton);
            QTRY_VERIFY(*boxed);
            QVERIFY2(said.contains("cannot be used in a command"), qPrintable(said));
            QCOMPARE(F::cmdwin, std::string());
            return;
        }
        QTest::mouseClick(push("fq_dlg.ok1"), Qt::LeftButton);
        QTRY_VERIFY(!F::cmdwin.empty());
        QVERIFY(!F::on_screen("fq_dlg"));
        qt_run_typed(F::cmdwin);
        const QString path = files + "/" + name;
        const QString token = path.contains('"') ? "`\"" + path + "\"'" : "\"" + path + "\"";
        QCOMPARE(QString::fromStdString(macro("dlgtest_one")), "list using(" + token + ")");
    }

    // A name that no string of a command line can carry (compound quotes
    // that do not pair up) is refused with a box, and the value stays.
    void aFileNameNoCommandCarriesIsRefusedWhole()
    {
        const QString files = QString::fromStdString(F::dir) + "/unpaired";
        QVERIFY(QDir().mkpath(files));
        for (const QString &n : {QStringLiteral("ok.do"), QStringLiteral("bad\"'.do")}) {
            QFile f(files + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        F::write("fu", "VERSION 14.0\nPOSITION . . 330 100\nOK ok1\nCANCEL can1\n"
                       "DIALOG main, title(\"Files\")\nBEGIN\n"
                       "  BROWSE m 10 10 300 ., label(\"Several...\") multiselect default(before)\n"
                       "END\n");
        QCOMPARE(F::run("_dialog show fu"), 0);
        QPushButton *several = push("fu_dlg.main.m");
        QVERIFY(several && QTest::qWaitForWindowExposed(several->window()));
        QString said;
        std::shared_ptr<bool> boxed;
        auto came = when_up<QFileDialog>([&](QFileDialog *d) {
            F::show_folder(d, files);
            click_file(d, files + "/ok.do", false);
            click_file(d, files + "/bad\"'.do", true);
            boxed = when_up<QMessageBox>([&](QMessageBox *box) {
                said = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::keyClick(d->findChild<QListView *>("listView"), Qt::Key_Return);
        });
        QTest::mouseClick(several, Qt::LeftButton);
        QTRY_VERIFY(*came);
        QVERIFY(boxed);
        QTRY_VERIFY(*boxed);
        QVERIFY2(said.contains("cannot be used in a command"), qPrintable(said));
        QCOMPARE(F::str("fu_dlg.main.m.value"), "before");
    }
};

QTEST_MAIN(DialogControlsBasicXvfbTest)
#include "dialog_controls_basic_xvfb_test.moc"
