// The two Create Format dialogs as a user works them (offscreen): clicks in
// the type and sample lists, on the radio buttons and check boxes, keys
// typed into the spin boxes and the format text, a justification chosen
// from its list, then OK or Cancel clicked; each row gives what the caller
// gets back and what the dialog showed on the way.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string>

#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/formats/format_dlgs.h"

namespace {

// The button of the dialog's box with the caption's key.
QPushButton *button(QWidget *d, const char *key)
{
    // The caption is compared whole with what gui_text_ui_ex gives for the key, and the first
    // match wins. The search covers all push buttons below d, not only those of the button box.
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == gui_text_ui_ex(key))
            return b;
    return nullptr;
}

// True only if the click really made the row current, so a lost click fails the step.
bool click_row(QListWidget *list, int row)
{
    QListWidgetItem *it = list->item(row);
    // item() gives null for a row outside the list.
    if (!it || list->isHidden())
        return false;
    // visualItemRect is in viewport coordinates, so a row scrolled out of view would give a point
    // outside the viewport and the click would miss it.
    list->scrollToItem(it);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
    return list->currentRow() == row;
}

// Clicks into the spin box's text, selects it with Ctrl+A and types.
bool type_spin(QSpinBox *s, const QString &text)
{
    // QSpinBox keeps its text in a child line edit without a public accessor, hence the search by
    // type.
    auto *e = s->findChild<QLineEdit *>();
    if (!e || !s->isVisible())
        return false;
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
    // Tab leaves the field, which ends the edit before the next step.
    QTest::keyClick(e, Qt::Key_Tab);
    // Tells only that the keys were sent; whether the value was taken shows in the format text the
    // row compares.
    return true;
}

// One step of a row, as "what:argument".
bool step(CVarPropFormatDlg *d, const QString &s)
{
    // The argument is everything after the first colon, so it may hold colons itself:
    // "text:%tdDD-NN-CCYY" gives "text" and "%tdDD-NN-CCYY", while "fixed" has an empty argument.
    const QString what = s.section(':', 0, 0), arg = s.section(':', 1);
    if (what == "type") return click_row(d->TypeList(), arg.toInt());
    if (what == "sample") return click_row(d->SampleList(), arg.toInt());
    if (what == "fixed") return ui_click_check(d->Fixed());
    if (what == "general") return ui_click_check(d->General());
    if (what == "exponential") return ui_click_check(d->Exponential());
    if (what == "width") return type_spin(d->Width(), arg);
    if (what == "decimals") return type_spin(d->Decimals(), arg);
    // The Down key lowers the width by one through the spin box's own stepping, without retyping
    // the text.
    if (what == "width-down") {
        QTest::mouseClick(d->Width()->findChild<QLineEdit *>(), Qt::LeftButton);
        QTest::keyClick(d->Width()->findChild<QLineEdit *>(), Qt::Key_Down);
        return true;
    }
    if (what == "commas") return ui_click_check(d->Commas());
    if (what == "zeros") return ui_click_check(d->LeadingZeros());
    if (what == "leap") return ui_click_check(d->LeapSeconds());
    if (what == "custom") return ui_click_check(d->Customize());
    if (what == "text") return ui_type_into(d->FormatText(), arg);
    if (what == "justify") return ui_choose_in_combo(d->Justification(), arg.toInt());
    // An unknown step counts as failed, so a misspelt one in a table fails its row.
    return false;
}

bool step(CVarPropFormatStrDlg *d, const QString &s)
{
    const QString what = s.section(':', 0, 0), arg = s.section(':', 1);
    if (what == "width") return type_spin(d->Width(), arg);
    if (what == "justify") return ui_choose_in_combo(d->Justification(), arg.toInt());
    if (what == "custom") return ui_click_check(d->Customize());
    if (what == "text") return ui_type_into(d->FormatText(), arg);
    return false;
}

}  // namespace

class FormatDlgsInputTest : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(vm_test::start("format_dlgs_input_test")); }

    // Supplies the rows of numericByInput. The values of a row must follow the order of the
    // columns, and the QFETCH names must match the column names.
    void numericByInput_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");    // the format text before OK
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("back");     // what the caller gets ("" nothing)
        // %9.0g becomes %9.0f, then %12.0f, then %12.3f.
        QTest::newRow("fixed, width and decimals typed")
            << "%9.0g" << QStringList{"fixed", "width:12", "decimals:3"} << "%12.3f" << true << "%12.3f";
        QTest::newRow("commas and zeros on fixed")
            << "%9.2f" << QStringList{"commas", "zeros"} << "%09.2fc" << true << "%09.2fc";
        // A width of 3 has room for 2 decimals at most, so asking for 3 raises the width to 4.
        QTest::newRow("decimals above the width widen it")
            << "%3.2f" << QStringList{"decimals:3"} << "%4.3f" << true << "%4.3f";
        // Each key press takes one from the width and the decimals follow: 4.3, 3.2, 2.1.
        QTest::newRow("width lowered by its key lowers the decimals")
            << "%4.3f" << QStringList{"width-down", "width-down"} << "%2.1f" << true << "%2.1f";
        QTest::newRow("left justification chosen")
            << "%12.0g" << QStringList{"justify:0"} << "%-12.0g" << true << "%-12.0g";
        QTest::newRow("daily, a sample clicked")
            << "%9.0g" << QStringList{"type:2", "sample:7"} << "%tdCCYY-NN-DD" << true << "%tdCCYY-NN-DD";
        QTest::newRow("date-time with leap seconds")
            << "%tc" << QStringList{"leap"} << "%tC" << true << "%tC";
        // Going to another type drops the calendar name as well as the sample's pattern, which
        // leaves the bare %th.
        QTest::newRow("business to half-yearly")
            << "%tbcal5:Mon_dd,_CCYY" << QStringList{"type:6"} << "%th" << true << "%th";
        // "custom" has to come first, as the format text is disabled until Customize is checked.
        QTest::newRow("customized text typed")
            << "%td" << QStringList{"custom", "text:%tdDD-NN-CCYY"} << "%tdDD-NN-CCYY" << true << "%tdDD-NN-CCYY";
        QTest::newRow("Cancel hands nothing back")
            << "%9.0g" << QStringList{"exponential", "width:10"} << "%10.0e" << false << "";
    }
    void numericByInput()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(bool, ok);
        QFETCH(QString, back);
        QString seen;
        bool all_steps = true;
        // The callback is registered before the dialog opens, because the call below returns only
        // once the dialog is closed. The captured locals outlive that call.
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<CVarPropFormatDlg *>(w);
            if (!d)
                return;
            // step() stands left of && so that the remaining steps still run after one has failed.
            for (const QString &s : steps)
                all_steps = step(d, s) && all_steps;
            // Read while the dialog is still open; in the Cancel row this shows that the choices
            // had taken effect before they were dropped.
            seen = d->Result();
            ui_click_button(button(d, ok ? "BTN_OK" : "BTN_CANCEL"));
        });
        std::string out;
        const bool accepted = gui_numeric_format_dialog(nullptr, current.toStdString(), &out);
        // Checked after the call, when the dialog has been closed whatever the steps gave.
        QVERIFY(all_steps);
        QCOMPARE(seen, shown);
        QCOMPARE(accepted, ok);
        // After Cancel, out is still the empty string it started as.
        QCOMPARE(QString::fromStdString(out), back);
    }

    void stringByInput_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("back");
        // No steps: OK alone turns the centred format into a left one of the same width.
        QTest::newRow("centred keeps left") << "%~20s" << QStringList{} << true << "%-20s";
        // Index 1 is right justification, which has no minus sign, so %-8s becomes %8s and then
        // %30s.
        QTest::newRow("right, width typed") << "%-8s" << QStringList{"justify:1", "width:30"} << true << "%30s";
        QTest::newRow("customized") << "%9s" << QStringList{"custom", "text:%-7s"} << true << "%-7s";
        QTest::newRow("Cancel") << "%9s" << QStringList{"width:12"} << false << "";
    }
    void stringByInput()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        QFETCH(QString, back);
        bool all_steps = true;
        qt_when_modal([&](QWidget *w) {
            auto *d = qobject_cast<CVarPropFormatStrDlg *>(w);
            if (!d)
                return;
            for (const QString &s : steps)
                all_steps = step(d, s) && all_steps;
            ui_click_button(button(d, ok ? "BTN_OK" : "BTN_CANCEL"));
        });
        std::string out;
        const bool accepted = gui_string_format_dialog(nullptr, current.toStdString(), &out);
        QVERIFY(all_steps);
        QCOMPARE(accepted, ok);
        // There is no column for the text on the way, so the effect of the steps shows only here.
        QCOMPARE(QString::fromStdString(out), back);
    }
};

QTEST_MAIN(FormatDlgsInputTest)
#include "format_dlgs_input_test.moc"
