// The replay frame of the vector graph exports: the source made readable,
// the settings loaded and this call's options applied, the output opened,
// the display list replayed command by command into the export device,
// the output closed (and deleted on failure) and the file reported.
#pragma once

struct gr_device;

typedef bool (*gr_export_entry)(void *ctx, gr_device *dev, int code);

struct gr_export_job {
    const char *kind_word;             // "SVG", "PostScript", "EPS"
    int (*prepare)();                  // settings copy and options; 0 or the option's code
    int (*begin)(gr_device *dev, int fd);   // binds the record to the device and the output
    gr_export_entry entry;
    void *ctx;
    bool (*finish)();                  // writes what is pending; false when a write failed
    // After the output is written and closed, before the report: 0 to go
    // on to the report, else the code returned (the file stays).
    int (*after)(gr_device *dev, const char *output) = nullptr;
};

// From a graph file open on fd (the graph shown last, else the default
// device, executes the commands); the reader's messages name the file as
// source.
int gr_export_from_file(int fd, const char *source, const char *output, int mode, const gr_export_job &job);
// From the display list of a kept graph (null: "could not find Graph
// window", 693).
int gr_export_from_graph(gr_device *dev, const char *output, int mode, const gr_export_job &job);
// The graph that a window source names: the graph called name ("Graph"
// also the unnamed graph, as the kept-graph list shows it; null when there
// is none), else (an empty name) the graph shown last, else the default
// device.
gr_device *gr_export_source(const char *name);
