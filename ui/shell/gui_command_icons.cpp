// The shared pictures of the common commands.
#include "ui/shell/gui_command_icons.h"

#include <QString>
#include <QStyle>

// The pictures drawn for the program (scissors, two pages, a clipboard),
// which the style's standard set has none of; linked into a static library,
// they are registered before their first use.
static void register_command_pictures() { Q_INIT_RESOURCE(command_icons); }

namespace {

struct picture {
    const char *theme;
    QStyle::StandardPixmap standard;
    const char *drawn;  // the program's own picture, or null
};

const picture PICTURES[] = {
    {"document-new", QStyle::SP_FileIcon, nullptr},
    {"document-open", QStyle::SP_DialogOpenButton, nullptr},
    {"document-save", QStyle::SP_DialogSaveButton, nullptr},
    {"document-print", QStyle::SP_FileDialogDetailedView, nullptr},
    {"edit-find", QStyle::SP_FileDialogContentsView, nullptr},
    {"edit-cut", QStyle::SP_CustomBase, ":/shell/commands/cut.svg"},
    {"edit-copy", QStyle::SP_CustomBase, ":/shell/commands/copy.svg"},
    {"edit-paste", QStyle::SP_CustomBase, ":/shell/commands/paste.svg"},
    {"edit-undo", QStyle::SP_ArrowBack, nullptr},
    {"edit-redo", QStyle::SP_ArrowForward, nullptr},
};

}  // namespace

QIcon gui_command_icon(gui_command_picture which, const QStyle *style)
{
    static const bool registered = (register_command_pictures(), true);
    (void)registered;
    if (which < GUI_PICTURE_NEW || which > GUI_PICTURE_REDO)
        return QIcon();
    const picture &p = PICTURES[which];
    const QIcon fallback = p.drawn ? QIcon(QString::fromLatin1(p.drawn))
                           : style ? style->standardIcon(p.standard)
                                   : QIcon();
    return QIcon::fromTheme(QString::fromLatin1(p.theme), fallback);
}
