/*
 * Shows the modal question about when to check for updates, and hands it to the host as a callback
 * through update_prompt_install. The host passes the interval in days and two integers to fill.
 * The result is -1 when no dialog can be shown, 0 when it is dismissed and 1 when OK is pressed;
 * the two integers are written only in the last case. Captions come from the host's texts, with
 * English ones built in for most of them.
 */
#include "ui/mainframe/update_prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include "include/korva/host/app_link.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/update_prompt.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// The localised text of key, or the built-in caption when the texts have
// none; "{0}" is replaced by the number.
QString text_of(const char *key, const char *builtin, int number = 0)
{
    char buf[1024];
    host_text("ui_ex", key, buf, sizeof buf);
    // A missing text is recognised by host_text giving back the key itself. With the number 7,
    // "C&heck in {0} days" becomes "C&heck in 7 days".
    QString t = QString::fromUtf8(qstrcmp(buf, key) == 0 ? builtin : buf);
    t.replace(QLatin1String("{0}"), QString::number(number));
    return t;
}

// A radio button or the check box is widened to its text plus twice the
// edge width, the check mark's width and 3 pixels.
void widen(QAbstractButton *b, QStyle::PixelMetric mark)
{
    QStyle *s = b->style();
    const int edge = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    QString plain = b->text();
    // Drops the mnemonic marks, which are not drawn, so they do not count in the width: "C&heck"
    // is measured as "Check", and "A && B" as "A & B".
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int text = b->fontMetrics().horizontalAdvance(plain);
    b->setMinimumWidth(text + 2 * edge + s->pixelMetric(mark, nullptr, b) + 3);
}

int ask(int interval, int *choice, int *always_prompt)
{
    auto *owner = static_cast<QWidget *>(host_app_link().main_frame);
    // Tested before any widget is created, since widgets need a full QApplication and not just a
    // core one.
    if (!owner || !qobject_cast<QApplication *>(QCoreApplication::instance()) || !gui_msgbox_can_show())
        return -1;
    QDialog box(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("Update_prompt"));
    box.setWindowTitle(text_of("UPDATE_PROMPT_TITLE", "Check for Updates"));
    auto *layout = new QVBoxLayout(&box);
    auto *days = new QLabel(
        text_of("UPDATE_MSGBOX_DAYS_SINCE_LAST_CHECKED_UPDATES_FMT.WIN", "", interval), &box);
    days->setObjectName(QStringLiteral("1101"));
    days->setWordWrap(true);
    layout->addWidget(days);
    struct radio { const char *key, *builtin; };
    // The position in this array becomes the button's id, and that id is what the host receives in
    // *choice, so the order of the rows must not change on its own.
    const radio radios[] = {
        {"UPDATE_RAD_CHECK_NOW", "&Check for updates now"},
        {"UPDATE_RAD_CHECK_NEXT_LAUNCH", "Check &next time Korva is launched"},
        {"UPDATE_RAD_CHECK_IN_DAYS_FMT", "C&heck in {0} days"},
        {"UPDATE_RAD_DISABLE_CHECK", "&Disable automatic update checking"},
    };
    auto *group = new QButtonGroup(&box);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(text_of(radios[i].key, radios[i].builtin, interval), &box);
        // Gives the names 1103 to 1106, between the label's 1101 and the check box's 1107.
        b->setObjectName(QString::number(1103 + i));
        widen(b, QStyle::PM_ExclusiveIndicatorWidth);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    group->button(HOST_UPDATE_CHECK_NOW)->setChecked(true);
    auto *again = new QCheckBox(
        text_of("UPDATE_CHK_ALWAYS_PROMPT_BEFORE_CHECK", "Always prompt before checking for updates"), &box);
    again->setObjectName(QStringLiteral("1107"));
    // *always_prompt is input as well as output: the caller sets it to the current setting before
    // the call.
    again->setChecked(*always_prompt != 0);
    widen(again, QStyle::PM_IndicatorWidth);
    layout->addWidget(again);
    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // Only acceptance is connected, as there is no Cancel button. Escape and the title bar's close
    // button reject the dialog through QDialog itself.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The size has to be final before gui_place_over positions the box over its owner.
    box.adjustSize();
    gui_place_over(&box, owner);
    group->button(HOST_UPDATE_CHECK_NOW)->setFocus();
    if (box.exec() != QDialog::Accepted)
        return 0;
    *choice = group->checkedId() < 0 ? HOST_UPDATE_CHECK_NOW : group->checkedId();
    *always_prompt = again->isChecked() ? 1 : 0;
    return 1;
}

}  // namespace

void update_prompt_install() { host_update_prompt_install(ask); }
