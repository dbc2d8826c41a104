// Named preference sets as a user names them, on a real X server: Edit >
// Preferences > Save Preference Set > New Preferences Set..., the name
// typed (or, for the bytes no key types, pasted) into the question and
// Return; then the set read back from the Load and Delete submenus as the
// user reads them, and deleted from there with the question answered Yes.
// A row per name: stored as typed (quotes, dollar, backquote, slash, the
// ampersand; pasted line ends and a tab, which the lists show as blanks),
// cut to 80 characters and to the whole characters of 128 bytes, or
// refused with the box that says so and nothing stored. No name reaches
// past the settings file: the settings folder holds the same files before
// and after.
#include <QtTest>

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>

#include "platform/settings_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/prefs_sets.h"

namespace {

CMainFrame *frame = nullptr;

const QStringList SAVE_NEW = {"Edit", "Preferences", "Save Preference Set", "New Preferences Set..."};

// The captions of a submenu of Edit > Preferences as a user reads them,
// the menu opened by clicks and closed again.
QStringList captions_of(const QString &submenu)
{
    QStringList out;
    QMenuBar *bar = frame->menuBar();
    QAction *edit = ui_menu_entry(bar->actions(), QStringLiteral("Edit"));
    QMenu *m = edit ? ui_click_bar(bar, edit) : nullptr;
    QAction *prefs = m ? ui_menu_entry(m->actions(), QStringLiteral("Preferences")) : nullptr;
    QMenu *p = prefs ? ui_click_in_menu(m, prefs) : nullptr;
    QAction *sub = p ? ui_menu_entry(p->actions(), submenu) : nullptr;
    QMenu *s = sub ? ui_click_in_menu(p, sub) : nullptr;
    if (s)
        for (QAction *a : s->actions())
            if (!a->isSeparator())
                out << ui_caption(a);
    ui_close_menus();
    return out;
}

QStringList folder_files()
{
    std::string path;
    settings_path(path);
    // The settings file itself and its lock come with the first save; the
    // pictures the tests keep go there too.
    const QFileInfo file(QString::fromStdString(path));
    QStringList out;
    for (const QString &f : file.absoluteDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (!f.endsWith(QLatin1String(".png")) && !f.startsWith(file.fileName()))
            out << f;
    return out;
}

bool has_set(const QString &name)
{
    for (const std::string &s : prefs_set_names())
        if (QString::fromStdString(s) == name)
            return true;
    return false;
}

}  // namespace

class PrefsSetsNamesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void names_data();
    void names();
};

void PrefsSetsNamesXvfbTest::names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");    // empty: refused
    QTest::addColumn<QString>("message");   // a part of the box shown, or empty
    QTest::addColumn<QString>("shown");     // the item's caption, when not the name
    QTest::newRow("plain") << "Evening" << "Evening" << "" << "";
    QTest::newRow("backquote dollar") << "a`b$c" << "a`b$c" << "" << "";
    QTest::newRow("quotes") << "q\"d'e" << "q\"d'e" << "" << "";
    QTest::newRow("slash") << "up/../down" << "up/../down" << "" << "";
    QTest::newRow("ampersand") << "R&D" << "R&D" << "" << "";
    QTest::newRow("line ends, tab") << "x\r\ny\tz" << "x\r\ny\tz" << "" << "x  y z";
    QTest::newRow("backslash") << "back\\slash" << "" << "reserved" << "";
    QTest::newRow("built-in name") << "NormalLayout" << "" << "reserved" << "";
    QTest::newRow("blank") << "   " << "" << "reserved" << "";
    QTest::newRow("over-long") << QString(100, QLatin1Char('n')) << QString(80, QLatin1Char('n')) << "" << "";
    // 45 characters of three bytes: the name keeps the whole characters of
    // its first 128 bytes, so that the lists show it and find it again.
    QTest::newRow("over-long in bytes") << QString(45, QChar(0x65E5)) << QString(42, QChar(0x65E5)) << "" << "";
}

void PrefsSetsNamesXvfbTest::names()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    if (shown.isEmpty())
        shown = stored;
    const QStringList files_before = folder_files();
    const size_t sets_before = prefs_set_names().size();
    QStringList boxes;
    const desktop_effect e = desktop_observe(
        [] { QVERIFY(ui_click_menu_path(frame->menuBar(), SAVE_NEW)); },
        [&](QWidget *m) {
            if (auto *d = qobject_cast<QInputDialog *>(m)) {
                QLineEdit *field = d->findChild<QLineEdit *>();
                if (!field) {
                    d->reject();
                    return;
                }
                QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
                ui_enter_text(field, typed);
                QTest::keyClick(field, Qt::Key_Return);
            } else if (auto *b = qobject_cast<QMessageBox *>(m)) {
                boxes << b->text();
                QTest::keyClick(b, Qt::Key_Return);
            } else {
                m->close();
            }
        },
        [&](const desktop_effect &) { return !QApplication::activeModalWidget() && (stored.isEmpty() ? !boxes.isEmpty() : has_set(stored)); });
    QVERIFY2(e.text().contains(QLatin1String("modal QInputDialog")), qPrintable(e.text()));
    if (message.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(message), qPrintable(boxes[0]));
    }
    QCOMPARE(folder_files(), files_before);
    if (stored.isEmpty()) {
        QCOMPARE(prefs_set_names().size(), sets_before);
        return;
    }
    QVERIFY(has_set(stored));
    // The user reads the name as it was typed in the Load and Delete lists.
    QVERIFY2(captions_of(QStringLiteral("Load Preference Set")).contains(shown),
             qPrintable(captions_of(QStringLiteral("Load Preference Set")).join('|')));
    const QStringList deletable = captions_of(QStringLiteral("Delete Preference Set"));
    QVERIFY2(deletable.contains(shown), qPrintable(deletable.join('|')));
    qt_keep_picture(frame, QStringLiteral("prefs_sets_names.png"));
    // Deleting it from the list asks with its name; Yes deletes that set.
    const int at = (int)deletable.indexOf(shown);
    QStringList questions;
    desktop_observe(
        [&] {
            QVERIFY(ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "Delete Preference Set",
                                                          QStringLiteral("#%1").arg(at + 1)}));
        },
        [&](QWidget *m) {
            if (auto *b = qobject_cast<QMessageBox *>(m)) {
                questions << b->text();
                // The first button deletes.
                QAbstractButton *yes = nullptr;
                for (QAbstractButton *k : b->buttons()) {
                    const QMessageBox::ButtonRole r = b->buttonRole(k);
                    if (!yes && (r == QMessageBox::YesRole || r == QMessageBox::AcceptRole))
                        yes = k;
                }
                if (!yes || !ui_click_button(yes))
                    b->close();
            } else {
                m->close();
            }
        },
        [&](const desktop_effect &) { return !QApplication::activeModalWidget() && !has_set(stored); });
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(shown), qPrintable(questions[0]));
    QVERIFY(!has_set(stored));
    QCOMPARE(folder_files(), files_before);
}

QTEST_MAIN(PrefsSetsNamesXvfbTest)
#include "prefs_sets_names_xvfb_test.moc"
