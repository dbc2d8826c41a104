// The builder's window hooks and their answers without a builder window.
#include "kernel/graphics/semcanvas/sem_host.h"

#include <string>

#include "kernel/output/text/disp.h"

// Forwards calls to the hooks in sem_host, testing the hook at call time so that it may be filled
// in later, and otherwise gives a fixed answer, such as 1 from sem_host_open_builder. Null texts
// become empty strings.
sem_window_host sem_host;

int sem_host_open_builder(const char *path)
{
    return sem_host.open_builder ? sem_host.open_builder(path ? path : "") : 1;
}

int sem_host_open_count() { return sem_host.open_count ? sem_host.open_count() : 0; }

bool sem_host_has_frame(gr_device *dev) { return dev && sem_host.has_frame && sem_host.has_frame(dev) != 0; }

void sem_host_error_box(gr_device *dev, const char *text)
{
    if (sem_host.error_box) {
        sem_host.error_box(dev, text ? text : "");
        return;
    }
    disp_error_kmcl((std::string(text ? text : "") + "\n").c_str());
}
