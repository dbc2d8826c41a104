// The javacall and jniinit commands and the kernel's entries to the
// toolkit's com.korva.Javacall class.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// javacall class method [varlist] [if] [in] [, args() jars() classpath()
// systempath ui]: the static int method(String[]) of the class, its result
// the return code.
int cmd_javacall(int);
// jniinit: starts the Java virtual machine (with the debug setting on it
// also asks Java to collect garbage).
int cmd_jniinit(int);

// Splits a jars() or classpath() text into words joined with ";": blanks
// are skipped, a word in double or compound quotes runs to its closing
// quote and loses them, any other word runs to the next blank. 0, or 198
// for a quote that is never closed.
int javacall_split_list(const char *text, std::string &out);

// The words of an args() text: split at blanks, a quoted word kept whole
// and without its quotes.
std::vector<std::string> javacall_arg_words(const char *args);

// Calls the static method of the class (slashes or dots) through
// Javacall.load with the argument text split into words, the ";"-separated
// jar names (found along the ado-path) and the ";"-separated class-path
// list (may be null). A return code.
int javacall_load(const char *class_name, const char *method, const char *args, const char *jars,
                  const char *classpath_list);

struct jniinit_request {
    uint8_t collect;
    int32_t rc;
    uint8_t done;
};
// Starts or attaches the virtual machine; with collect set asks Java to
// collect garbage. Fills rc and sets done.
void jniinit_run(jniinit_request *req);

// Asks Java to forget the classes javacall loaded; nothing (0) when no
// virtual machine runs.
int javacall_discard();

struct java_classpath_request {
    int32_t rc;
    int32_t done;
    int32_t size;    // bytes of out
    uint8_t system;  // 1: the virtual machine's class path, 0: that of the last javacall
    char *out;
};
// Fills out with the requested class path (empty on any failure).
void java_classpath_query(java_classpath_request *req);
