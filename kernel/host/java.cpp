// The desktop's entries to the Java bridge.
#include "include/korva/host/java.h"

#include "kernel/java/jni_register.h"
#include "kernel/java/jvm.h"
#include "kernel/winhost/window/kernel_main.h"

// Connects the desktop to the Java bridge by storing its window functions in the global jni_hook
// and by forwarding print, announcement and startup calls. Installing again replaces all three
// pointers together, so pass the ones to be kept as well.
void host_java_window_hooks(int (*geometry)(int which), int (*background)(),
                            bool (*file_chooser)(file_chooser_request *req))
{
    jni_hook.window_geometry = geometry;
    jni_hook.window_bg = background;
    jni_hook.file_chooser = file_chooser;
}

void host_java_print_lines(int level, char *text, int (*print)(const char *)) { print_lines_at_level(level, text, print); }

bool host_java_announcements_installed() { return java_announcements_installed(); }

int host_java_startup_job(int force) { return java_startup_job(force); }
