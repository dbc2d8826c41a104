// The do-file editor's encoding dialogs in the program as korva-gui sets
// itself up, on a real X server: files that are not UTF-8 opened with the
// doedit command bring up the open-encoding dialog, answered with the
// mouse (the encoding chosen in its list, its box ticked, OK or Cancel);
// the text afterwards, the encoding offered next time, the box that stops
// the question; and Convert to UTF-8 from the Edit menu with its table
// filtered by typing.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "tests/qt/desktop_session.h"
#include "tests/qt/doedit/doedit_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_encoding_dialogs.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"

#pragma push_macro("slots")
#undef slots
#include "include/korva/host/doedit.h"
#pragma pop_macro("slots")

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *work = nullptr;

QPushButton *button_named(QWidget *dialog, const char *key)
{
    const QString text = gui_text_ui_ex(key);
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&')))
            return b;
    return nullptr;
}

// What the open-encoding dialog showed when it came up.
struct seen_dialog {
    bool shown = false;
    QString selected;
};

// Opens the file with the doedit command; a dialog that comes up is
// answered by act (which also notes what it showed). The document.
DoEditDocument *open_with(const QString &name, const QByteArray &bytes, seen_dialog *seen,
                          const std::function<void(CDoEditOpenEncodingDlg *)> &act)
{
    const QString path = work->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    f.write(bytes);
    f.close();
    // Watched only while this open runs: a question that does not come
    // leaves no watcher behind for the next modal window.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&watch, seen, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        watch.stop();
        auto *d = qobject_cast<CDoEditOpenEncodingDlg *>(w);
        if (!d) {
            w->close();
            return;
        }
        seen->shown = true;
        seen->selected = d->encodingList()->currentData().toString();
        act(d);
    });
    watch.start();
    qt_keys_drained();
    qt_run_typed("doedit \"" + path.toStdString() + "\"");
    for (CDoEditor *e : CDoEditor::Frames())
        for (int i = 0; i < e->ChildCount(); ++i)
            if (e->Child(i)->Document() && e->Child(i)->Document()->PathName() == path)
                return e->Child(i)->Document();
    return nullptr;
}

QString text_of(DoEditDocument *doc) { return QString::fromStdString(doc->GetView()->AllText()); }

}  // namespace

class DoeditEncodingXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(doedit_session_start(work, frame));
        host_doedit_open_check_silence(0);
    }
    void cleanupTestCase()
    {
        host_doedit_open_check_silence(0);
        delete work;
    }

    void openDialogConvertsAndRemembers()
    {
        seen_dialog seen;
        // Pure ASCII: no question.
        DoEditDocument *doc = open_with("ascii.do", "display 1\n", &seen, [](CDoEditOpenEncodingDlg *d) { d->reject(); });
        QVERIFY(doc);
        QVERIFY(!seen.shown);
        // A stray 0xE9: the question on windows-1252, OK converts.
        doc = open_with("latin.do", "display \"caf\xe9\"\n", &seen,
                        [](CDoEditOpenEncodingDlg *d) { ui_press_shown(button_named(d, "BTN_OK")); });
        QVERIFY(doc);
        QVERIFY(seen.shown);
        QCOMPARE(seen.selected, QStringLiteral("windows-1252"));
        QCOMPARE(text_of(doc), QString::fromUtf8("display \"caf\xc3\xa9\"\n"));
        QVERIFY(doc->IsModified());

        // Shift JIS chosen in the list: the next question starts on it;
        // Cancel keeps the bytes as they are.
        seen = {};
        doc = open_with("sjis.do", "display \"\x93\xfa\x96\x7b\"\n", &seen, [](CDoEditOpenEncodingDlg *d) {
            QComboBox *list = d->encodingList();
            ui_choose_in_combo(list, list->findData(QStringLiteral("shift_jis")));
            ui_press_shown(button_named(d, "BTN_OK"));
        });
        QVERIFY(doc && seen.shown);
        QCOMPARE(text_of(doc), QString::fromUtf8("display \"\xe6\x97\xa5\xe6\x9c\xac\"\n"));
        seen = {};
        doc = open_with("again.do", "display \"\xe9\"\n", &seen,
                        [](CDoEditOpenEncodingDlg *d) { ui_press_shown(button_named(d, "BTN_CANCEL")); });
        QVERIFY(doc && seen.shown);
        QCOMPARE(seen.selected, QStringLiteral("shift_jis"));
        QVERIFY(!doc->IsModified());
        QCOMPARE(QByteArray::fromStdString(doc->GetView()->AllText()), QByteArray("display \"\xe9\"\n"));

        // The box ticked and Cancel: nothing stored, the question comes
        // again; ticked and OK: no question afterwards.
        seen = {};
        doc = open_with("tick cancel.do", "x\xe9\n", &seen, [](CDoEditOpenEncodingDlg *d) {
            ui_click_check(d->silenceBox());
            ui_press_shown(button_named(d, "BTN_CANCEL"));
        });
        QVERIFY(doc && seen.shown);
        QVERIFY(!host_doedit_open_check_silenced());
        seen = {};
        doc = open_with("tick ok.do", "y\xe9\n", &seen, [](CDoEditOpenEncodingDlg *d) {
            ui_click_check(d->silenceBox());
            ui_press_shown(button_named(d, "BTN_OK"));
        });
        QVERIFY(doc && seen.shown);
        QVERIFY(host_doedit_open_check_silenced());
        seen = {};
        doc = open_with("silent.do", "z\xe9\n", &seen, [](CDoEditOpenEncodingDlg *d) { d->reject(); });
        QVERIFY(doc);
        QVERIFY(!seen.shown);
        host_doedit_open_check_silence(0);
    }

    // Edit > Advanced > Convert to UTF-8 on a text that is not UTF-8: the
    // table, filtered by typing; the message line and OK follow the
    // selection; OK converts.
    void convertTableFiltersByTyping()
    {
        host_doedit_open_check_silence(1);
        seen_dialog seen;
        DoEditDocument *doc = open_with("convert.do", "display \"\xe9t\xe9\"\n", &seen, [](CDoEditOpenEncodingDlg *d) { d->reject(); });
        host_doedit_open_check_silence(0);
        QVERIFY(doc && !seen.shown);
        CDoEditor *e = doedit_frame_of(doc->GetView());
        QVERIFY(e);
        e->activateWindow();
        QTRY_VERIFY(e->isActiveWindow());
        QStringList steps;
        qt_when_modal([&steps](QWidget *w) {
            auto *d = qobject_cast<CEncodingsDlg *>(w);
            if (!d) {
                w->close();
                return;
            }
            // Starts on windows-1252, the first time.
            steps << d->messageLine()->text() + (d->okButton()->isEnabled() ? " [OK]" : " [no OK]");
            QTest::mouseClick(d->filterEdit(), Qt::LeftButton);
            QTest::keyClicks(d->filterEdit(), QStringLiteral("latin 9"));
            int shown = 0;
            for (int i = 0; i < d->report()->topLevelItemCount(); ++i)
                shown += d->report()->topLevelItem(i)->isHidden() ? 0 : 1;
            steps << QString::number(shown) + " rows, " + d->messageLine()->text() +
                         (d->okButton()->isEnabled() ? " [OK]" : " [no OK]");
            // The one row left clicked, then OK.
            for (int i = 0; i < d->report()->topLevelItemCount(); ++i)
                if (!d->report()->topLevelItem(i)->isHidden()) {
                    QTreeWidgetItem *it = d->report()->topLevelItem(i);
                    QTest::mouseClick(d->report()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      d->report()->visualItemRect(it).center());
                    break;
                }
            steps << d->messageLine()->text() + (d->okButton()->isEnabled() ? " [OK]" : " [no OK]");
            ui_press_shown(d->okButton());
        });
        QVERIFY(ui_click_menu_path(e->menuBar(), {"Edit", "Advanced", "Convert to UTF-8..."}));
        QTRY_COMPARE(steps.size(), 3);
        QCOMPARE(steps[0], QStringLiteral("The text will be converted from windows-1252 to UTF-8. [OK]"));
        QCOMPARE(steps[1], QStringLiteral("1 rows,  [no OK]"));
        QCOMPARE(steps[2], QStringLiteral("The text will be converted from iso-8859-15 to UTF-8. [OK]"));
        QTRY_COMPARE(text_of(doc), QString::fromUtf8("display \"\xc3\xa9t\xc3\xa9\"\n"));
        // Once UTF-8, the warning that it is so already.
        QString warned;
        qt_when_modal([&warned](QWidget *w) {
            if (auto *b = qobject_cast<QMessageBox *>(w))
                warned = b->text();
            w->close();
        });
        QVERIFY(ui_click_menu_path(e->menuBar(), {"Edit", "Advanced", "Convert to UTF-8..."}));
        QTRY_VERIFY(!warned.isEmpty());
        QCOMPARE(warned, gui_text_ui_ex("ENCODINGS_MSGBOX_ALREADY_UTF8_1"));
    }
};

QTEST_MAIN(DoeditEncodingXvfbTest)
#include "doedit_encoding_xvfb_test.moc"
