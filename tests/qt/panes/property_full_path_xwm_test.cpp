// The Properties pane's Filename and Full path as a user meets them under a
// window manager, commands typed into the Command window through the X
// server: a dataset saved under a name relative to the working folder shows
// the folder it was saved in as its full path, also after `cd` has moved
// the working folder and a later command has refreshed the pane; the full
// path is the one the main window's title shows, a web address as it is.
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/property_pane.h"
#include "ui/services/gui_services.h"

namespace {

CMainFrame *frame = nullptr;

// The main window's Properties pane (the Data Editor has its own).
CDataPropertyPane *pane() { return qobject_cast<CDataPropertyPane *>(main_pane_widget(GUI_PANE_PROPERTIES)); }

}  // namespace

class PropertyFullPathXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(pane());
    }
    void fullPathKeepsTheFolderSavedIn();
};

void PropertyFullPathXwmTest::fullPathKeepsTheFolderSavedIn()
{
    QTemporaryDir first, second;
    const QString saved_in = QDir(first.path()).canonicalPath();
    const QString moved_to = QDir(second.path()).canonicalPath();
    struct step {
        QString line;      // typed into the Command window
        QString filename;  // what Filename then shows
        QString fullpath;  // and Full path
    } steps[] = {
        {"cd \"" + saved_in + "\"", "", ""},
        {"set obs 3", "", ""},
        {"generate x = _n", "", ""},
        {"save mine", "mine.dta", saved_in + "/mine.dta"},
        {"cd \"" + moved_to + "\"", "mine.dta", saved_in + "/mine.dta"},
        // A command that changes the data refreshes the pane.
        {"label data \"moved\"", "mine.dta", saved_in + "/mine.dta"},
        {"replace x = 2*x", "mine.dta", saved_in + "/mine.dta"},
        // A dataset read from the web keeps its address as its full path,
        // as the title shows it.
        {"global S_FN \"https://www.example.com/d/web.dta\"", "mine.dta", saved_in + "/mine.dta"},
        {"replace x = 3*x", "web.dta", "https://www.example.com/d/web.dta"},
    };
    for (const step &s : steps) {
        QVERIFY2(desktop_x_type_command(s.line), qPrintable(s.line));
        QTRY_COMPARE_WITH_TIMEOUT(pane()->DisplayText(PROP_DATA_FILENAME), s.filename, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pane()->DisplayText(PROP_DATA_FULLPATH), s.fullpath, 10000);
    }
    QCOMPARE(QString::fromStdString(gui_main_title_name()), QStringLiteral("https://www.example.com/d/web.dta"));
    qt_keep_picture(frame, QStringLiteral("property_full_path.png"));
}

QTEST_MAIN(PropertyFullPathXwmTest)
#include "property_full_path_xwm_test.moc"
