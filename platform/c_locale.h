// The locale the program's own code runs under. Every number the program
// writes or reads goes through the C library (printf's %f, %g and %e,
// strtod, std::to_string), whose decimal point is the locale's; its
// character classes and case mappings (isalpha, tolower, strcasecmp) are
// the locale's too, and the Turkish locale's do not map I and i onto each
// other. The program writes and reads files that every session must read
// alike, so its numbers always have a point and its letters the C
// library's "C" rules, whatever LANG, LC_ALL or LC_NUMERIC say. Only what
// is handed to a locale on purpose (through ICU) follows one.
//
// Libraries set the process's locale from the environment as they start:
// the desktop's toolkit when its application object is made, the Java
// virtual machine when it is created, other libraries a command loads. So:
//
// - c_locale_hold() gives the calling thread the "C" locale as its own
//   (uselocale), which no later setlocale() of the process changes, and
//   puts the process's LC_NUMERIC back to "C", for the threads that run
//   under the process's locale (the worker threads of the parallel
//   loops). The program's thread calls it at start, after a library that
//   sets the locale has started, and before every command (when nothing
//   has changed, it costs two comparisons), which also gives the "C"
//   locale to any other thread that runs a command.
// - A c_locale_foreign scope runs a library's start under the process's
//   locale (the one the environment gave), for a library that learns the
//   user's character set from it (the Java virtual machine names files in
//   that set), and holds the "C" locale again at its end.
#pragma once

void c_locale_hold();

struct c_locale_foreign {
    c_locale_foreign();
    ~c_locale_foreign();
    c_locale_foreign(const c_locale_foreign &) = delete;
    c_locale_foreign &operator=(const c_locale_foreign &) = delete;
};
