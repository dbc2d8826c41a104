// The files the desktop opens itself, held to the regular-file rule.
#include "ui/shell/gui_regular_files.h"

#include <unistd.h>

#include <string>

#include <QChildEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "include/korva/host/files.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

void not_regular_box(QWidget *parent, const QString &path)
{
    const QByteArray name = path.toUtf8();
    const std::string text = host_file_not_regular_text(name.constData());
    gui_msgbox(GUI_MB_ERROR, parent, text.c_str(), nullptr, static_cast<const char *>(nullptr));
}

// The file the dialog prints to: the name in its file field while the
// print to a file is chosen; empty otherwise.
QString dialog_file(QPrintDialog *d)
{
    auto *field = d->findChild<QLineEdit *>(QStringLiteral("filename"));
    return field && field->isEnabled() ? field->text() : QString();
}

void guard_print_dialog(QPrintDialog *d)
{
    auto *buttons = d->findChild<QDialogButtonBox *>();
    if (!buttons || d->property("korva_file_guard").toBool())
        return;
    d->setProperty("korva_file_guard", true);
    // Print reaches the dialog's accept, whose check opens the file, only
    // through the rule.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, d, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, [d] {
        const QString file = dialog_file(d);
        if (file.isEmpty() || !gui_refuse_irregular(d, file))
            d->accept();
    });
}

// A preview dialog makes its print dialog when Print is first pressed; it
// is guarded once it is ready to be shown.
class PreviewGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ChildPolished)
            if (auto *d = qobject_cast<QPrintDialog *>(static_cast<QChildEvent *>(e)->child()))
                guard_print_dialog(d);
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

bool gui_refuse_irregular(QWidget *parent, const QString &path)
{
    if (path.isEmpty() || !host_file_irregular(QFile::encodeName(path).constData()))
        return false;
    not_regular_box(parent, path);
    return true;
}

int gui_open_regular(QWidget *parent, const QString &path, QFile *f)
{
    const int fd = path.isEmpty() ? -1 : host_file_open_regular(QFile::encodeName(path).constData());
    if (fd == -2) {
        not_regular_box(parent, path);
        return GUI_OPEN_REFUSED;
    }
    if (fd < 0)
        return GUI_OPEN_FAILED;
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return GUI_OPEN_FAILED;
    }
    return GUI_OPEN_DONE;
}

bool gui_file_opens(const QString &path)
{
    return !path.isEmpty() && host_file_opens(QFile::encodeName(path).constData()) != 0;
}

bool gui_print_file_refused(QWidget *parent, const QPrinter *printer)
{
    return printer && printer->outputFormat() == QPrinter::PdfFormat &&
           gui_refuse_irregular(parent, printer->outputFileName());
}

void gui_print_dialog_guard(QDialog *dialog)
{
    if (auto *d = qobject_cast<QPrintDialog *>(dialog))
        guard_print_dialog(d);
    else if (qobject_cast<QPrintPreviewDialog *>(dialog))
        dialog->installEventFilter(new PreviewGuard(dialog));
}
