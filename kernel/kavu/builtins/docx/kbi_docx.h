// The call protocol of the _docx_*() built-ins: each checks its Kavu
// arguments, converts them, calls one static method of the Java document
// writer com/korva/docx/Kr2Docx and hands the method's int answer back as
// a real scalar. Java-side failures never raise a Kavu error; they come
// back as codes: a negated start-up code of the virtual machine, -5101 when
// the class is missing or a text cannot be made into a Java string, 0 when
// the method is missing or threw (its stack trace printed).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/java/jni_static_call.h"

using docx_jarg = jni_arg;

inline docx_jarg docx_int(int32_t v) { return jni_int_arg(v); }
inline docx_jarg docx_text(std::string s) { return jni_text_arg(std::move(s)); }
inline docx_jarg docx_list(const std::vector<std::string> *list) { return jni_list_arg(list); }

// Calls method (JNI signature sig) of the document writer with args, in
// order. An int method's answer, or the protocol's code. With text set
// the method answers a java.lang.String: its UTF-8 text (cut at the last
// whole character within 2,047 bytes) goes to *text and the result is 0,
// or -1 for a null answer.
int docx_call(const char *method, const char *sig, const std::vector<docx_jarg> &args,
              std::string *text = nullptr);
// The same with any class (slashed name) in place of the document writer.
int docx_call_class(const char *cls, const char *method, const char *sig, const std::vector<docx_jarg> &args,
                    std::string *text = nullptr);

// Cuts a UTF-8 text to at most max bytes, at the start of a character.
void docx_cut_utf8(std::string &s, size_t max);

// The process's working directory with one "/" at its end; empty when it
// cannot be read.
std::string docx_working_dir();
