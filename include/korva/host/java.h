// The Java bridge as the main window serves it: the toolkit's requests for
// the main window's geometry, background and file chooser, the lines its
// streams print, and the announcements job.
#pragma once

struct file_chooser_request;

// Installs the main window's answers to the toolkit (null: none): its
// left, top, width and height (which 0 to 3), its background as 0xRRGGBB,
// and the file chooser.
void host_java_window_hooks(int (*geometry)(int which), int (*background)(),
                            bool (*file_chooser)(file_chooser_request *req));
// Prints the lines of text through print at an output level (0 the text,
// 3 the error style).
void host_java_print_lines(int level, char *text, int (*print)(const char *));
// The announcements are installed; runs the start-up job of the bridge
// (force: even where the start-up would skip it).
bool host_java_announcements_installed();
int host_java_startup_job(int force);
