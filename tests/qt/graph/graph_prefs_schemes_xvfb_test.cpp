// Graph Preferences opened from the main window's Edit > Preferences menu
// with the mouse, on a real X server, in an installation with no scheme
// file: the Scheme list says that none is installed (greyed, not an empty
// list) and the note below it says so too, instead of pointing at a menu
// item that has nothing. A picture of the dialog is kept.
#include <QtTest>

#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include "kernel/graphics/translators/gr_prefs_edit.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

class GraphPrefsSchemesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(desktop_start_shown()); }
    void noSchemeInstalled();
};

void GraphPrefsSchemesXvfbTest::noSchemeInstalled()
{
    std::vector<std::string> files, labels;
    gr_scheme_files(&files, &labels);
    if (!files.empty())
        QSKIP("this installation has scheme files");
    QString list, note;
    bool list_enabled = true;
    int rows = -1;
    qt_when_modal([&](QWidget *w) {
        // The note beside the list, on the list's own page.
        if (auto *c = w->findChild<QComboBox *>(QStringLiteral("c1040"))) {
            list_enabled = c->isEnabled();
            rows = c->count();
            list = c->currentText();
            if (auto *l = c->parentWidget()->findChild<QLabel *>(QStringLiteral("c1159")))
                note = l->text();
        }
        qt_keep_picture(w, QStringLiteral("graph_prefs_no_schemes.png"));
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    QVERIFY(ui_click_menu_path(desktop_shown<CMainFrame>()->menuBar(), {"Edit", "Preferences", "Graph Preferences..."}));
    QTRY_VERIFY_WITH_TIMEOUT(rows >= 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QCOMPARE(rows, 1);
    QVERIFY(!list_enabled);
    QVERIFY2(list.contains(QLatin1String("none installed")), qPrintable(list));
    QVERIFY2(note.contains(QLatin1String("No graph schemes are installed")), qPrintable(note));
    QVERIFY2(!note.contains(QLatin1String(" menu")), qPrintable(note));
}

QTEST_MAIN(GraphPrefsSchemesXvfbTest)
#include "graph_prefs_schemes_xvfb_test.moc"
