// Routines of the bar buttons and the PROGRAM runner that the dialog's
// life calls; declared here until their own headers land.
#pragma once
#include <string>

struct cls_item;

int process_btn(cls_item *dialog, int action);
int runguipgm(char *out, int size, cls_item *lines, cls_item *dialog, bool stop_on_error, std::string *ename);
