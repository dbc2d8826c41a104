// The recordings folder is the PERSONAL folder ("~/ado/personal/") joined
// with "grec", its "~" the home folder as for every file the kernel opens:
// a recording ended in the graph editor and saved under a typed name lands
// there, no folder named "~" appears in the working folder, and the Play
// button's list, read from that same folder, offers the recording and
// plays it from there. Driven as a user does on a window manager's screen:
// the menu item and the bar's buttons clicked, the name typed into the
// Save Recording dialog, the Play list opened with its arrow.
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <string>

#include "include/korva/host/graph_editor.h"
#include "kernel/graphics/device/gr_device.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/graph_frame.h"

namespace {

QTemporaryDir root;
QString home, work;

}  // namespace

class GeditRecordingsHomeXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        home = root.path() + "/home";
        work = root.path() + "/work";
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(work));
        qputenv("HOME", home.toUtf8());
        QVERIFY(QDir::setCurrent(work));
        QVERIFY(desktop_start_shown(false));
        // The graph class: the editor's requests answered with nothing; the
        // end of a recording writes the file it is given, as a graph's
        // recorder does.
        QVERIFY(graph_classes_first(
            "grhclasses",
            {{"grhgraph.class",
              "class grhgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"
              "program ModeChange\nend\n"
              "program RecorderEnd\n  if `\"`0'\"' != \"\" {\n    tempname h\n"
              "    file open `h' using `0', write replace\n    file write `h' \"step\" _n\n"
              "    file close `h'\n  }\nend\n"
              "program RecorderPlay\nend\n"},
             {"grhglobal.class", "class grhglobal {\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .grhglobal.new"), 0);
    }
    void savedAndListedUnderHome();
    void recorderMenuPlayListsThem();
    void cleanupTestCase() { graph_close_windows(); }
};

void GeditRecordingsHomeXwmTest::savedAndListedUnderHome()
{
    gr_device *dev = graph_draw_object("grh", "grhgraph");
    QVERIFY(dev);
    QTRY_VERIFY(desktop_shown<GraphFrame>());
    GraphFrame *g = desktop_shown<GraphFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QCOMPARE(qt_run("._Gr_Global.edit_graph = \"grh\""), 0);
    QVERIFY(graph_choose_item(g, "File", "Start Graph Editor"));
    QTRY_VERIFY(g->barAction(GREC_CMD_START_END)->isEnabled());
    QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END)));
    QTRY_VERIFY(host_graph_editor_recording(dev));
    QCOMPARE(qt_run(".grh.recorder.Arrpush \"step\""), 0);
    qt_keys_drained();

    // Ending it asks for the name; the name is typed and Save clicked.
    const desktop_effect e = desktop_observe([&] { QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END))); },
                                             [&](QWidget *w) {
                                                 auto *d = qobject_cast<GraphRecorderSaveDlg *>(w);
                                                 if (!d) {
                                                     w->close();
                                                     return;
                                                 }
                                                 QTest::mouseClick(d->nameEdit(), Qt::LeftButton);
                                                 QTest::keyClicks(d->nameEdit(), QStringLiteral("take1"));
                                                 QTest::mouseClick(d->saveButton(), Qt::LeftButton);
                                             });
    QVERIFY2(e.text().contains(QLatin1String("modal GraphRecorderSaveDlg")), qPrintable(e.text()));
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    const QString file = home + "/ado/personal/grec/take1.grec";
    QTRY_VERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    QVERIFY2(!QFileInfo::exists(work + "/~"), "a folder named ~ was made in the working folder");

    // The Play button's list offers it, and choosing it plays that file.
    QToolButton *play = ui_button_of(g->barAction(GREC_CMD_PLAY_LAST));
    QVERIFY(play);
    QTRY_VERIFY(play->isEnabled());
    QStringList listed;
    QVERIFY(ui_click_button_menu_item(play, [&](QMenu *m) -> QAction * {
        QAction *take = nullptr;
        for (QAction *a : m->actions())
            if (!a->isSeparator()) {
                listed << a->text();
                if (a->text() == QLatin1String("take1"))
                    take = a;
            }
        return take;
    }));
    QVERIFY2(listed.contains(QStringLiteral("take1")), qPrintable(listed.join(" | ")));
    const QString line = QStringLiteral(".grh.RecorderPlay `\"%1\"'").arg(file);
    std::string keys;
    QTRY_VERIFY2((keys += qt_keys_drained(), QString::fromStdString(keys).contains(line)), keys.c_str());
    qt_keep_picture(g, QStringLiteral("gedit_recordings_home.png"));
}

// The Tools menu's Recorder > Play item opens the same list as the button's arrow:
// Browse, the last recording, the recordings on disk; the one chosen is
// played from the recordings folder.
void GeditRecordingsHomeXwmTest::recorderMenuPlayListsThem()
{
    GraphFrame *g = desktop_shown<GraphFrame>();
    QVERIFY(g);
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    qt_keys_drained();
    QVERIFY(ui_click_menu_path(g->menuBar(), {"Tools", "Recorder", "Play..."}));
    QAction *play = ui_menu_item(g->menuBar(), {"Tools", "Recorder", "Play..."});
    QVERIFY(play);
    QMenu *list = ui_wait_menu(play);
    QVERIFY2(list, "Play... opened no list");
    QStringList listed;
    for (QAction *a : list->actions())
        if (!a->isSeparator())
            listed << ui_caption(a);
    QCOMPARE(listed, QStringList({"Browse...", "Last: take1", "take1"}));
    QVERIFY(ui_click_in_menu(list, ui_menu_entry(list->actions(), "take1")) == nullptr);
    const QString file = home + "/ado/personal/grec/take1.grec";
    const QString line = QStringLiteral(".grh.RecorderPlay `\"%1\"'").arg(file);
    std::string keys;
    QTRY_VERIFY2((keys += qt_keys_drained(), QString::fromStdString(keys).contains(line)), keys.c_str());
}

QTEST_MAIN(GeditRecordingsHomeXwmTest)
#include "gedit_recordings_home_xwm_test.moc"
