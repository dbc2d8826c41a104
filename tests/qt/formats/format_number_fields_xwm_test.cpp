// The format builders' number fields as a user meets them, under a window
// manager: the Variables Manager opened from the Command window, a
// variable's row clicked, Create... clicked (through the X server), and in
// the builder that opens a width or a number of decimals typed (or emptied)
// with the keys. The builder's format follows the text typed, in the range
// or not, and OK hands that text to the panel (whose check refuses what is
// no format): never the last format that was valid.
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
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

}  // namespace

class FormatNumberFieldsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        type_line(QStringLiteral("set obs 2"));
        type_line(QStringLiteral("generate str20 s = \"a\""));
        type_line(QStringLiteral("generate x = 1"));
        type_line(QStringLiteral("varmanage"));
        QTRY_VERIFY(gui_find_varmgr());
        QVERIFY(QTest::qWaitForWindowExposed(gui_find_varmgr()));
    }
    void formatFollowsTheText_data();
    void formatFollowsTheText();
};

void FormatNumberFieldsXwmTest::formatFollowsTheText_data()
{
    QTest::addColumn<int>("row");       // of the Variables Manager's list: 0 s (%20s), 1 x (%9.0g)
    QTest::addColumn<QString>("field");  // "width" or "decimals"
    QTest::addColumn<QString>("typed");  // "" empties the field
    QTest::addColumn<QString>("format");
    QTest::newRow("string, width emptied") << 0 << "width" << "" << "%s";
    QTest::newRow("string, width 0, below the range") << 0 << "width" << "0" << "%0s";
    QTest::newRow("string, width 300, above the range") << 0 << "width" << "300" << "%300s";
    QTest::newRow("string, width 25") << 0 << "width" << "25" << "%25s";
    QTest::newRow("number, width emptied") << 1 << "width" << "" << "%.0g";
    QTest::newRow("number, decimals emptied") << 1 << "decimals" << "" << "%9.g";
    QTest::newRow("number, width 12") << 1 << "width" << "12" << "%12.0g";
}

void FormatNumberFieldsXwmTest::formatFollowsTheText()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, format);
    CVariableEditor *w = gui_find_varmgr();
    CVariableEditorView *list = w->View();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(ui_x_click(list->viewport(), list->visualRect(list->Model()->index(row, VM_COL_NAME)).center()));
    CVarPropDlg *panel = w->Panel();
    const QString before = row == 0 ? QStringLiteral("%20s") : QStringLiteral("%9.0g");
    QTRY_VERIFY(panel->CreateButton()->isEnabled() && panel->FormatEdit()->text() == before);

    QString shown;   // the builder's format after the typing
    bool took = false;
    qt_when_modal([&](QWidget *m) {
        auto *num = qobject_cast<CVarPropFormatDlg *>(m);
        auto *str = qobject_cast<CVarPropFormatStrDlg *>(m);
        QSpinBox *box = num ? (field == QLatin1String("width") ? num->Width() : num->Decimals())
                            : str ? str->Width() : nullptr;
        QLineEdit *edit = box ? box->findChild<QLineEdit *>() : nullptr;
        if (!edit || !QTest::qWaitForWindowActive(m)) {
            m->close();
            return;
        }
        took = ui_x_click(edit, edit->rect().center());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
        else QTest::keyClicks(edit, typed);
        took = took && edit->text() == typed;
        shown = num ? num->Result() : str->Result();
        qt_keep_picture(m, QStringLiteral("format_field_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"))));
        // OK with the mouse: the field loses the keyboard first.
        const QList<QPushButton *> buttons = m->findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            if (b->text().remove(QLatin1Char('&')) == gui_text_ui_ex("BTN_OK").remove(QLatin1Char('&'))) {
                ui_x_click(b, b->rect().center());
                return;
            }
        m->close();
    });
    QVERIFY(ui_x_click(panel->CreateButton(), panel->CreateButton()->rect().center()));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QString handed = panel->FormatEdit()->text();
    // Left unapplied: the next row starts from the variable's own format.
    panel->FormatEdit()->setText(before);
    QVERIFY2(took, "the field did not take the keys");
    QCOMPARE(shown, format);
    QCOMPARE(handed, format);
}

QTEST_MAIN(FormatNumberFieldsXwmTest)
#include "format_number_fields_xwm_test.moc"
