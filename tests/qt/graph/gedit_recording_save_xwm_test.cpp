// Ending a recording as a user does on a window manager's screen, step by
// step: the Save Recording dialog answered with Cancel (then the question
// answered with Cancel, which keeps the recording, or Discard), a name
// typed in capitals, the same name again (the replace question answered
// No), a path outside the recordings folder, a file chosen with Browse
// over a typed name; after each, the recording's state, the file written,
// the questions' texts and what the Play list offers (files whose names
// begin with a dot are not offered; the last recording shows as a bare
// name when it lies in the folder and as its path when not, and a bare
// one goes once its file is deleted).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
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
QString home, work, grec;

QString caption(const QAbstractButton *b)
{
    return b->text().remove(QLatin1Char('&'));
}

// Clicks the box's button whose caption starts with start; false when the
// box has none.
bool click_box_button(QWidget *box, const QString &start)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->isVisible() && caption(b).startsWith(start)) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// How the Save Recording dialog is answered, and the questions after it.
struct answers {
    QString typed;            // typed into the name box ("" for none)
    QString browsed;          // typed into Browse's file chooser ("" for no Browse)
    bool save = true;         // Save, else Cancel
    QString question_button;  // the button clicked in a question that follows
};

}  // namespace

class GeditRecordingSaveXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        home = root.path() + "/home";
        work = root.path() + "/work";
        grec = home + "/ado/personal/grec";
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(work) && QDir().mkpath(root.path() + "/other"));
        qputenv("HOME", home.toUtf8());
        QVERIFY(QDir::setCurrent(work));
        QVERIFY(desktop_start_shown(false));
        QVERIFY(graph_classes_first(
            "grsclasses",
            {{"grsgraph.class",
              "class grsgraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"
              "program ModeChange\nend\n"
              "program RecorderEnd\n  if `\"`0'\"' != \"\" {\n    tempname h\n"
              "    file open `h' using `0', write replace\n    file write `h' \"step\" _n\n"
              "    file close `h'\n  }\nend\n"
              "program RecorderPlay\nend\n"},
             {"grsglobal.class", "class grsglobal {\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .grsglobal.new"), 0);
    }
    void steps();
    void cleanupTestCase() { graph_close_windows(); }
};

void GeditRecordingSaveXwmTest::steps()
{
    gr_device *dev = graph_draw_object("grs", "grsgraph");
    QVERIFY(dev);
    QTRY_VERIFY(desktop_shown<GraphFrame>());
    GraphFrame *g = desktop_shown<GraphFrame>();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QCOMPARE(qt_run("._Gr_Global.edit_graph = \"grs\""), 0);
    QVERIFY(graph_choose_item(g, "File", "Start Graph Editor"));
    QTRY_VERIFY(g->barAction(GREC_CMD_START_END)->isEnabled());
    QVERIFY(QDir().mkpath(grec));
    QFile dot(grec + "/.hidden.grec");
    QVERIFY(dot.open(QIODevice::WriteOnly));
    dot.close();

    // The bar's start/end button clicked with the dialog and the questions
    // answered; the questions' texts ("text | detail | buttons").
    QStringList questions;
    std::string sent;
    const std::function<void()> end_button = [&] { QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END))); };
    const auto end_recording = [&](const answers &a, const std::function<void()> &act = {}) {
        questions.clear();
        sent = desktop_observe(act ? act : end_button, [&](QWidget *w) {
                   if (auto *d = qobject_cast<GraphRecorderSaveDlg *>(w)) {
                       if (!a.typed.isEmpty()) {
                           QTest::mouseClick(d->nameEdit(), Qt::LeftButton);
                           QTest::keyClicks(d->nameEdit(), a.typed);
                       }
                       if (!a.browsed.isEmpty()) {
                           QTest::mouseClick(d->browseButton(), Qt::LeftButton);
                           QTRY_COMPARE(d->nameEdit()->text(), a.browsed);
                           questions << "name " + d->nameEdit()->text() + " save " +
                                            QString::number(d->saveButton()->isEnabled());
                       }
                       QTest::mouseClick(a.save ? d->saveButton() : d->findChildren<QPushButton *>().last(),
                                         Qt::LeftButton);
                       return;
                   }
                   if (auto *f = qobject_cast<QFileDialog *>(w)) {
                       auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                       QVERIFY(edit);
                       QTest::mouseClick(edit, Qt::LeftButton);
                       QTest::keyClicks(edit, a.browsed);
                       QTest::keyClick(edit, Qt::Key_Return);
                       return;
                   }
                   if (auto *box = qobject_cast<QMessageBox *>(w)) {
                       QStringList buttons;
                       for (QAbstractButton *b : box->buttons())
                           buttons << caption(b);
                       buttons.sort();
                       questions << box->text() + " | " + box->informativeText() + " | " + buttons.join(",");
                       if (!click_box_button(box, a.question_button))
                           box->close();
                       return;
                   }
                   w->close();
               }).keys;
    };
    const auto record_step = [&] {
        if (!host_graph_editor_recording(dev))
            QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END)));
        QTRY_VERIFY(host_graph_editor_recording(dev));
        QCOMPARE(qt_run(".grs.recorder = {}"), 0);
        QCOMPARE(qt_run(".grs.recorder.Arrpush \"step\""), 0);
        qt_keys_drained();
    };
    const auto play_list = [&] {
        QStringList listed;
        QToolButton *play = ui_button_of(g->barAction(GREC_CMD_PLAY_LAST));
        if (!play || !QTest::qWaitFor([&] { return play->isEnabled(); }, 20000))
            return QStringList({"no play button"});
        ui_click_button_menu_item(play, [&](QMenu *m) -> QAction * {
            for (QAction *a : m->actions())
                if (!a->isSeparator())
                    listed << ui_caption(a);
            return nullptr;
        });
        return listed;
    };
    const QString unsaved =
        "The recording of this graph has not been saved. | The recording has not been saved. "
        "Discard it? | Cancel,Discard";

    // The bar's recorder buttons say what a click does.
    const auto tips = [&] {
        return g->barAction(GREC_CMD_START_END)->toolTip() + " / " + g->barAction(GREC_CMD_PAUSE_TOGGLE)->toolTip();
    };
    QTRY_COMPARE(tips(), QStringLiteral("Start Recording / Pause Recording"));
    record_step();
    QTRY_COMPARE(tips(), QStringLiteral("End Recording / Pause Recording"));
    QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_PAUSE_TOGGLE)));
    QTRY_COMPARE(tips(), QStringLiteral("End Recording / Resume Recording"));
    QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_PAUSE_TOGGLE)));
    QTRY_COMPARE(tips(), QStringLiteral("End Recording / Pause Recording"));

    // Cancel, then Cancel in the question: the recording goes on.
    end_recording({"", "", false, "Cancel"});
    QCOMPARE(questions, QStringList({unsaved}));
    QVERIFY(host_graph_editor_recording(dev));
    // Cancel, then Discard: it ends, the recorder told so unseen.
    end_recording({"", "", false, "Discard"});
    QCOMPARE(questions, QStringList({unsaved}));
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QCOMPARE(sent, std::string("\xFF.grs.RecorderEnd\r"));

    // A name ending in the extension in capitals gets no second one.
    record_step();
    end_recording({"Take.GREC", "", true, ""});
    QCOMPARE(questions, QStringList());
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QVERIFY(QFileInfo(grec + "/Take.GREC").isFile());
    QVERIFY(!QFileInfo::exists(grec + "/Take.GREC.grec"));
    QCOMPARE(play_list(), QStringList({"Browse...", "Last: Take", "Take"}));

    // The same name again, the replace question answered No: nothing is
    // written and the recording's state is kept.
    QFile take(grec + "/Take.GREC");
    QVERIFY(take.open(QIODevice::WriteOnly));
    take.write("old\n");
    take.close();
    record_step();
    end_recording({"Take.GREC", "", true, "No"});
    QCOMPARE(questions, QStringList({"A recording named " + grec +
                                     "/Take.GREC exists already. | "
                                     "Do you want to replace it? | No,Yes"}));
    QVERIFY(host_graph_editor_recording(dev));
    QVERIFY(take.open(QIODevice::ReadOnly));
    QCOMPARE(take.readAll(), QByteArray("old\n"));
    take.close();

    // A path outside the folder: the last recording shows as that path.
    end_recording({work + "/outside", "", true, ""});
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QVERIFY(QFileInfo(work + "/outside.grec").isFile());
    QCOMPARE(play_list(), QStringList({"Browse...", "Last: " + work + "/outside.grec", "Take"}));

    // Browse over a typed name: the chosen file replaces it whole.
    record_step();
    const QString picked = root.path() + "/other/pick.grec";
    end_recording({"typed", picked, true, ""});
    QCOMPARE(questions, QStringList({"name " + picked + " save 1"}));
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QVERIFY(QFileInfo(picked).isFile());
    QVERIFY(!QFileInfo::exists(grec + "/typed.grec"));

    // A bare last recording goes from the list once its file is deleted.
    record_step();
    end_recording({"second", "", true, ""});
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QStringList listed = play_list();
    QVERIFY2(listed.contains("Last: second"), qPrintable(listed.join(" | ")));
    QVERIFY(QFile::remove(grec + "/second.grec"));
    QCOMPARE(play_list(), QStringList({"Browse...", "Take"}));

    // The Recorder menu's Begin and End: Begin greyed while recording, End
    // only then; End asks for the name as the button does.
    const auto menu_state = [&] {
        return QStringLiteral("begin=%1 end=%2")
            .arg(g->menuAction(GREC_CMD_BEGIN)->isEnabled())
            .arg(g->menuAction(GREC_CMD_END)->isEnabled());
    };
    QTRY_COMPARE(menu_state(), QStringLiteral("begin=1 end=0"));
    QVERIFY(ui_click_menu_path(g->menuBar(), {"Tools", "Recorder", "Begin"}));
    QTRY_VERIFY(host_graph_editor_recording(dev));
    QTRY_COMPARE(menu_state(), QStringLiteral("begin=0 end=1"));
    record_step();
    end_recording({"bymenu", "", true, ""}, [&] {
        QVERIFY(ui_click_menu_path(g->menuBar(), {"Tools", "Recorder", "End"}));
    });
    QTRY_VERIFY(!host_graph_editor_recording(dev));
    QVERIFY(QFileInfo(grec + "/bymenu.grec").isFile());
    QTRY_COMPARE(menu_state(), QStringLiteral("begin=1 end=0"));

    // Play's Browse: the chooser titled Play Recording; the file chosen is
    // played and becomes the last recording, shown by its path.
    QToolButton *play = ui_button_of(g->barAction(GREC_CMD_PLAY_LAST));
    QVERIFY(play);
    QStringList chooser;
    const desktop_effect p = desktop_observe(
        [&] { ui_click_button_menu_item(play, [&](QMenu *m) { return ui_menu_entry(m->actions(), "Browse..."); }); },
        [&](QWidget *w) {
            auto *f = qobject_cast<QFileDialog *>(w);
            if (!f) {
                w->close();
                return;
            }
            chooser << f->windowTitle() << f->nameFilters();
            auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, picked);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    QCOMPARE(chooser, QStringList({"Play Recording", "Graph Recordings (*.grec)", "All Files (*)"}));
    QVERIFY2(QString::fromStdString(p.keys).contains(QStringLiteral(".grs.RecorderPlay `\"%1\"'").arg(picked)),
             p.keys.c_str());
    listed = play_list();
    QVERIFY2(listed.mid(0, 2) == QStringList({"Browse...", "Last: " + picked}), qPrintable(listed.join(" | ")));
    qt_keep_screen(g, QStringLiteral("gedit_recording_save.png"));
}

QTEST_MAIN(GeditRecordingSaveXwmTest)
#include "gedit_recording_save_xwm_test.moc"
