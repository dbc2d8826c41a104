// The choosers of dialog controls over QFileDialog and QColorDialog, and
// the COLOR control's swatch button.
#include "ui/dialogs/dialog_choosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

#include "include/korva/host/dialog_windows.h"
#include "ui/dialogs/dialog_registry.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_file_chooser.h"

namespace {

// The window a chooser belongs to: the top-level window of the owner.
QWidget *owner_of(dlg_window owner)
{
    QWidget *w = dialog_widget(owner);
    // An owner id that has no widget gives null, and the chooser is then made without a parent.
    return w ? w->window() : nullptr;
}

// Null reads as an empty string, so callers can test the result with isEmpty alone.
QString text_of(const char *t) { return QString::fromUtf8(t ? t : ""); }

// True only with at least one path. A cancelled dialog leaves *paths as it was; an accepted one
// replaces its contents.
bool file_dialog(const dlg_file_request *req, std::vector<std::string> *paths)
{
    if (!gui_msgbox_can_show())
        return false;   // nobody can choose: as if cancelled
    GuiFileChooser dlg(owner_of(req->owner));
    if (req->title && *req->title)
        dlg.setWindowTitle(text_of(req->title));
    else
        dlg.setWindowTitle(req->save ? QFileDialog::tr("Save As") : QFileDialog::tr("Open"));
    dlg.setAcceptMode(req->save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet; the two modes for opening take existing
    // files only.
    if (req->save)
        dlg.setFileMode(QFileDialog::AnyFile);
    else
        dlg.setFileMode(req->multiselect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The save dialog replaces a file without asking, as the control's
    // own PROGRAM decides what to do with an existing one.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const std::string &f : host_dialog_filter_entries(req->filter ? req->filter : ""))
        filters << QString::fromStdString(f);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.front());
    }
    QString ext = text_of(req->defext);
    // Each leading dot goes, so "txt", ".txt" and "..txt" all give the suffix "txt".
    while (ext.startsWith('.'))
        ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
    // The starting place may be a folder or the path of the last file.
    const QFileInfo start(text_of(req->initial_dir));
    // For "/data/run1.csv" the dialog opens in "/data", and the block below selects "run1.csv" if
    // that file still exists. An empty path sets no directory here.
    if (start.isDir())
        dlg.setDirectory(start.absoluteFilePath());
    else if (!start.filePath().isEmpty())
        dlg.setDirectory(start.absolutePath());
    // One file: the field's own name, else the last file chosen, stands
    // selected. A choice of several starts with none.
    if (!req->multiselect) {
        // The directory must be set by now, as a bare name is resolved against it. The field's own
        // name need not exist, unlike the last file's.
        if (req->initial_name && *req->initial_name)
            dlg.selectFile(text_of(req->initial_name));
        else if (!start.filePath().isEmpty() && start.isFile())
            dlg.selectFile(start.fileName());
    }
    if (dlg.exec() != QDialog::Accepted)
        return false;
    paths->clear();
    for (const QString &f : dlg.selectedFiles())
        paths->push_back(QDir::cleanPath(f).toStdString());
    return !paths->empty();
}

// *path is written for DLG_FOLDER_CHOSEN and DLG_FOLDER_NOT_LOCAL, and left alone for the other
// two results.
int folder_dialog(dlg_window owner, const char *start, std::string *path)
{
    if (!gui_msgbox_can_show())
        return DLG_FOLDER_UNAVAILABLE;
    GuiFileChooser dlg(owner_of(owner));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setDirectory(text_of(start));
    if (dlg.exec() != QDialog::Accepted)
        return DLG_FOLDER_CANCELLED;
    // URLs are read instead of file paths because a folder outside the local file system has no
    // path to return.
    const QList<QUrl> urls = dlg.selectedUrls();
    if (urls.isEmpty())
        return DLG_FOLDER_CANCELLED;
    if (!urls.front().isLocalFile()) {
        *path = urls.front().toString().toStdString();
        return DLG_FOLDER_NOT_LOCAL;
    }
    *path = QDir::cleanPath(urls.front().toLocalFile()).toStdString();
    return DLG_FOLDER_CHOSEN;
}

// Colours are packed as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99. The top byte
// is ignored here and comes back as zero from rgb_of.
QColor colour_of(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t rgb_of(const QColor &c) { return ((uint32_t)c.red() << 16) | ((uint32_t)c.green() << 8) | (uint32_t)c.blue(); }

bool choose_color(dlg_window owner, uint32_t *rgb, uint32_t custom[16])
{
    if (!gui_msgbox_can_show())
        return false;
    // Both loops stop at the smaller of 16 and the toolkit's count; entries beyond that keep their
    // values.
    const int n = QColorDialog::customCount();
    // The toolkit keeps one set of custom colours for the whole process, so the caller's set is
    // loaded before the dialog opens.
    for (int k = 0; k < 16 && k < n; ++k)
        QColorDialog::setCustomColor(k, colour_of(custom[k]));
    QColorDialog dlg(colour_of(*rgb), owner_of(owner));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // The custom colours the user added stay for every chooser after.
    for (int k = 0; k < 16 && k < n; ++k)
        custom[k] = rgb_of(QColorDialog::customColor(k));
    // Cancelling keeps *rgb, but the custom colours have already been copied back.
    if (!ok)
        return false;
    *rgb = rgb_of(dlg.selectedColor());
    return true;
}

void repaint(dlg_window w)
{
    // This paints before it returns, while the invalidate hook only queues a paint with update().
    if (QWidget *widget = dialog_widget(w))
        widget->repaint();
}

}  // namespace

DialogSwatch::DialogSwatch(QWidget *parent) : QAbstractButton(parent)
{
    // Focus comes by Tab and by click, whatever policy the style gives buttons.
    setFocusPolicy(Qt::StrongFocus);
}

void DialogSwatch::paintEvent(QPaintEvent *)
{
    const dlg_window self = dialog_id_of(this);
    const QRect r = rect();
    // Right and bottom are exclusive, hence left plus width: QRect::right() would be one less. A
    // 40 by 22 button gives {0, 0, 40, 22}.
    const dlg_rect area{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    std::vector<dlg_paint_op> ops;
    // The dialog code only lists fills and lines in ops; the loop below draws them in that order,
    // later ones over earlier ones.
    host_dialog_draw_control(self, &area, isDown(), &ops);
    QPainter p(this);
    const QPalette &pal = palette();
    // The three named colours follow the widget's palette and so the theme; the others use the
    // operation's own rgb.
    auto colour = [&](const dlg_paint_op &op) {
        switch (op.colour) {
        case DLG_COLOUR_HIGHLIGHT:
            return pal.color(QPalette::Light);
        case DLG_COLOUR_SHADOW:
            return pal.color(QPalette::Dark);
        case DLG_COLOUR_FACE:
            return pal.color(QPalette::Button);
        default:
            return colour_of(op.rgb);
        }
    };
    for (const dlg_paint_op &op : ops) {
        if (op.kind == DLG_PAINT_FILL) {
            // Fills also exclude their far edges: x1 = 2 and x2 = 38 cover 36 pixels, 2 to 37.
            // Empty or reversed rectangles draw nothing.
            if (op.x2 > op.x1 && op.y2 > op.y1)
                p.fillRect(QRect(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1), colour(op));
            continue;
        }
        // A line up to, not including, its end point.
        const int dx = op.x2 > op.x1 ? 1 : (op.x2 < op.x1 ? -1 : 0);
        const int dy = op.y2 > op.y1 ? 1 : (op.y2 < op.y1 ? -1 : 0);
        // With no length there is no pixel before the end point, yet drawLine would still set one.
        if (!dx && !dy)
            continue;
        p.setPen(QPen(colour(op), 1));
        // drawLine paints its end point too, so the end is moved back one step on each axis that
        // changes: (0, 0) to (39, 0) is drawn as far as (38, 0).
        p.drawLine(op.x1, op.y1, op.x2 - dx, op.y2 - dy);
    }
}

void dialog_choosers_install()
{
    // The functions above are local to their file, so the dialog code reaches them through these
    // pointers. dialog_host_install makes this call after setting its own hooks.
    host_dlg_hooks().file_dialog = file_dialog;
    host_dlg_hooks().folder_dialog = folder_dialog;
    host_dlg_hooks().choose_color = choose_color;
    host_dlg_hooks().repaint = repaint;
}
