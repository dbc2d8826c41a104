// The desktop program's application object.
#include "ui/app/gui_app.h"

#include <QApplication>

#include "kernel/winhost/window/kernel_main.h"

int gui_app_main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return kernel_main(argc, argv);
}
