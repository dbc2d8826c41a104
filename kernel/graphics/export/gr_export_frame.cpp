// The replay frame shared by the vector graph exports.
#include "kernel/graphics/export/gr_export_frame.h"

#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_decode.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Opens the output: a new file beside the target, which replaces it only
// once the replay has been written whole. 0, or the code after the file
// layer's message.
int gr_export_open(file_out *out, const char *output, int mode)
{
    return file_out_open(out, output, (mode & FOPEN_REPLACE) != 0);
}

// Closes the output and turns the replay's result into the return code:
// after a failed replay or a failed write the target stays as it was.
int gr_export_close(gr_device *dev, file_out *out, const char *output, int rc, const gr_export_job &job)
{
    const bool written = job.finish();
    if (rc != 0 || !written || file_out_commit(out) != 0) {
        file_out_abandon(out);
        if (rc == 0) {
            err_print(std::string("file ") + output + " I/O error on write\n");
            rc = 693;
        }
        return rc;
    }
    if (job.after)
        if (int a = job.after(dev, output)) return a;
    return report_file_written(output, job.kind_word);
}

}  // namespace

gr_device *gr_export_source(const char *name)
{
    if (name && *name) {
        // The kept-graph list shows the unnamed graph as "Graph": a graph
        // really called so comes first, else the unnamed one.
        if (gr_device *d = gr_find_device(name, 1)) return d;
        return std::strcmp(name, "Graph") == 0 ? gr_find_device("", 1) : nullptr;
    }
    if (gr_device *d = gr_active_device(1)) return d;
    return gr_static_device();
}

int gr_export_from_file(int fd, const char *source, const char *output, int mode, const gr_export_job &job)
{
    if (fd < 0) {
        err_print("could not initialize input file\n");
        return 603;
    }
    gr_device *dev = gr_active_device(1);
    if (!dev) dev = gr_static_device();
    if (int rc = job.prepare()) return rc;
    file_out out;
    if (int rc = gr_export_open(&out, output, mode)) return rc;
    job.begin(dev, out.fd);
    const int rc = gr_replay_file(dev, fd, job.entry, job.ctx, source);
    return gr_export_close(dev, &out, output, rc, job);
}

int gr_export_from_graph(gr_device *dev, const char *output, int mode, const gr_export_job &job)
{
    if (!dev) {
        err_print("could not find Graph window\n");
        return 693;
    }
    if (dev->dl.mode == DL_MODE_EMPTY) {
        err_print("no Graph window open\n");
        return 601;
    }
    if (dev->dl.mode == DL_MODE_LOST) {
        err_print("could not read from Graph window\n");
        return 692;
    }
    if (int rc = job.prepare()) return rc;
    file_out out;
    if (int rc = gr_export_open(&out, output, mode)) return rc;
    job.begin(dev, out.fd);
    int rc = gr_replay_list_into(dev, job.entry, job.ctx);
    if (rc == GR_REPLAY_LOST) {
        err_print("could not read from Graph window\n");
        rc = 692;
    } else {
        rc = gph_read_error(rc, nullptr);
    }
    return gr_export_close(dev, &out, output, rc, job);
}
