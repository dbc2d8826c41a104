// The format builders opened on a variable whose format has a width or a
// number of decimals beyond the spin arrows' range (which the kernel takes:
// widths up to 2045), under a window manager: the variable's row clicked in
// the Variables Manager, Create... clicked and OK clicked, all through the
// X server. The builder shows the format's own numbers, so OK hands back the
// format it was opened on, not one cut to the arrows' range.
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/formats/format_dlgs.h"
#include "ui/varmanage/var_editor.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_prop_dlg.h"

namespace {

CMainFrame *frame = nullptr;

// A line typed into the Command window and entered, then run.
void type_line(const QString &line)
{
    CCmdEdit *c = frame->GetCommandWindow();
    frame->activateWindow();
    c->setFocus();
    QTest::keyClicks(c, line);
    QTest::keyClick(c, Qt::Key_Return);
    qt_run_queued_lines([] { gui_refresh_after_command(); });
}

// The variables, in the list's order, with the formats they are given.
const char *const VARIABLES[][2] = {
    {"a", "%200.0g"}, {"b", "%200.150f"}, {"c", "%-120.50fc"}, {"d", "%9.2fc"}, {"e", "%150,2e"},
};

}  // namespace

class FormatWideNumbersXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        type_line(QStringLiteral("set obs 1"));
        for (const auto &v : VARIABLES) {
            type_line(QStringLiteral("generate %1 = 1").arg(QLatin1String(v[0])));
            type_line(QStringLiteral("format %1 %2").arg(QLatin1String(v[1]), QLatin1String(v[0])));
        }
        type_line(QStringLiteral("generate str600 s = \"a\""));
        type_line(QStringLiteral("format s %500s"));
        type_line(QStringLiteral("generate str600 t = \"a\""));
        type_line(QStringLiteral("format t %-300s"));
        type_line(QStringLiteral("varmanage"));
        QTRY_VERIFY(gui_find_varmgr());
        QVERIFY(QTest::qWaitForWindowExposed(gui_find_varmgr()));
    }
    void okHandsBackTheFormat_data();
    void okHandsBackTheFormat();
};

void FormatWideNumbersXwmTest::okHandsBackTheFormat_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("format");   // the variable's, and what OK hands back
    QTest::addColumn<QString>("width");    // what the builder's fields show
    QTest::addColumn<QString>("decimals");
    QTest::newRow("width above the arrows") << 0 << "%200.0g" << "200" << "0";
    QTest::newRow("width and decimals above") << 1 << "%200.150f" << "200" << "150";
    QTest::newRow("left, decimals inside, commas") << 2 << "%-120.50fc" << "120" << "50";
    QTest::newRow("inside the range") << 3 << "%9.2fc" << "9" << "2";
    QTest::newRow("decimal comma, exponential") << 4 << "%150,2e" << "150" << "2";
    QTest::newRow("string wider than the arrows") << 5 << "%500s" << "500" << "";
    QTest::newRow("string, left") << 6 << "%-300s" << "300" << "";
}

void FormatWideNumbersXwmTest::okHandsBackTheFormat()
{
    QFETCH(int, row);
    QFETCH(QString, format);
    QFETCH(QString, width);
    QFETCH(QString, decimals);
    CVariableEditor *w = gui_find_varmgr();
    CVariableEditorView *list = w->View();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(ui_x_click(list->viewport(), list->visualRect(list->Model()->index(row, VM_COL_NAME)).center()));
    CVarPropDlg *panel = w->Panel();
    QTRY_VERIFY(panel->CreateButton()->isEnabled() && panel->FormatEdit()->text() == format);

    QString shown_width, shown_decimals, shown;
    bool opened = false;
    qt_when_modal([&](QWidget *m) {
        auto *num = qobject_cast<CVarPropFormatDlg *>(m);
        auto *str = qobject_cast<CVarPropFormatStrDlg *>(m);
        if ((!num && !str) || !QTest::qWaitForWindowActive(m)) {
            m->close();
            return;
        }
        opened = true;
        shown_width = (num ? num->Width() : str->Width())->findChild<QLineEdit *>()->text();
        shown_decimals = num ? num->Decimals()->findChild<QLineEdit *>()->text() : QString();
        shown = num ? num->Result() : str->Result();
        qt_keep_picture(m, QStringLiteral("format_wide_%1.png").arg(row));
        for (QPushButton *b : m->findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == gui_text_ui_ex("BTN_OK").remove(QLatin1Char('&'))) {
                ui_x_click(b, b->rect().center());
                return;
            }
        m->close();
    });
    QVERIFY(ui_x_click(panel->CreateButton(), panel->CreateButton()->rect().center()));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QString handed = panel->FormatEdit()->text();
    // Left unapplied: the next row starts from its own format.
    panel->FormatEdit()->setText(format);
    QVERIFY(opened);
    QCOMPARE(shown_width, width);
    QCOMPARE(shown_decimals, decimals);
    QCOMPARE(shown, format);
    QCOMPARE(handed, format);
}

QTEST_MAIN(FormatWideNumbersXwmTest)
#include "format_wide_numbers_xwm_test.moc"
