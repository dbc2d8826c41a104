// The built-in classes: the 36 classes of dialogs, dialog controls and
// dialog properties (and odbc__info) that the kernel builds itself instead
// of reading a class file, each on its first request, with its members and
// superclasses.
#pragma once

// 0 when name is not a built-in class; otherwise makes sure the class
// exists: -1 when it does, or a positive code on failure.
int cls_builtin_class(const char *name);
