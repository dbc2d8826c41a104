// The About box.
#include "ui/mainframe/about_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "include/korva/host/about.h"
#include "include/korva/host/viewer.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_ui_helpers.h"

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(gui_text_ui_core("LBL_WINDOW_ABOUT_KORVA"));
    const about_info a = host_about_read();
    auto *grid = new QGridLayout(this);
    const std::string product[4] = {a.product, a.edition, a.release, a.revision};
    for (int i = 0; i < 4; ++i) {
        lines_[i] = new QLabel(QString::fromStdString(product[i]), this);
        lines_[i]->setObjectName(QStringLiteral("about%1").arg(1101 + i));
        grid->addWidget(lines_[i], i, 0, 1, 2);
    }
    const char *labels[2] = {"ABOUT_LBL_MEM_TOTAL", "ABOUT_LBL_MEM_AVAIL"};
    const unsigned long long kb[2] = {a.memory_total_kb, a.memory_available_kb};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(gui_text_ui_core(labels[i]), this), 5 + i, 0);
        const QString value = a.memory_known ? QStringLiteral("%1 KB").arg(kb[i]) : QStringLiteral("not available");
        lines_[4 + i] = new QLabel(value, this);
        lines_[4 + i]->setObjectName(QStringLiteral("about%1").arg(1109 + i));
        lines_[4 + i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(lines_[4 + i], 5 + i, 1);
    }
    grid->setRowMinimumHeight(4, 8);
    // The link opens the site in the browser the desktop names.
    const QString site = QString::fromLatin1(host_about_site());
    link_ = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()), this);
    link_->setObjectName(QStringLiteral("about1111"));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setCursor(Qt::PointingHandCursor);
    connect(link_, &QLabel::linkActivated, this, [](const QString &url) { host_viewer_open_browser(url.toUtf8().constData()); });
    grid->setRowMinimumHeight(7, 8);
    grid->addWidget(link_, 8, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(gui_text_ui_ex("BTN_OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 9, 0, 1, 2);
    setSizeGripEnabled(false);
}

QLabel *AboutBox::line(int n) const { return n >= 0 && n < 6 ? lines_[n] : nullptr; }

void about_box_show(QWidget *owner)
{
    QWidget *main = gui_main_frame();
    QPointer<QWidget> parent = owner ? owner : main;
    AboutBox box(parent);
    gui_modal_windows(&box, 1, 1);
    box.exec();
    gui_modal_windows(&box, 0, 1);
    if (main) {
        main->raise();
        main->activateWindow();
    }
}
