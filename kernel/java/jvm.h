// The Java virtual machine hosted by the kernel: one per process, started on
// first use from the runtime's libjvm.so (dlopen), never destroyed. Every
// kernel call into Java obtains its JNI environment through jvm_attach.
// Text crosses between the kernel (UTF-8) and Java as byte arrays, so that
// any UTF-8 text, characters outside the basic plane included, survives
// both ways.
#pragma once
#include <jni.h>

#include <cstdint>

// The process-wide virtual machine; null until a start succeeds.
extern JavaVM *jvm_handle;

// The maximum heap in megabytes: the larger of java_heapinit_64 (at least
// 32) and java_heapmax_64 (default 384) of the settings section "java", at
// least 64. A setting counts only when its whole text is an integer.
int jvm_heap_mb();
// The path of libjvm.so: java_vmpath_64 when set (used unchanged), else
// the first lib/server/libjvm.so that exists of $JAVA_HOME, of
// /usr/lib/jvm/default-java and of the JDK whose java is first on the PATH
// (links resolved); when none exists, the first of these paths. Fills
// buffer (size bytes) and returns it.
char *jvm_dll_path(char *buffer, int size);

// The Java runtime's total memory in megabytes (fraction dropped); 0 when
// the virtual machine cannot be attached.
int jvm_heap_used_mb();

// Stores the calling thread's environment in *env: starts the virtual
// machine (and registers the natives and the guard that keeps Java code
// from ending the process) when none runs yet, else attaches the thread.
// A start is tried first in a process of its own, since a virtual machine
// that cannot start ends the process it starts in: then 5003, after the
// machine's own words. 0, or a reported return code: 909, 5001 to 5005,
// 5008, 5100.
int jvm_attach(JNIEnv **env);

// The end of every Java call: when an exception is pending its stack trace
// is printed, it is described and cleared, and 5100 is returned (without
// the standard message); else rc.
int jni_exception_rc(JNIEnv *env, int rc);
// Prints the pending exception's stack trace in the error style, one line
// each; "stacktrace not available" when it cannot be had.
void jni_exception_report(JNIEnv *env);
// Cuts text (which it changes while it works and then restores) into its
// lines and calls print on each; a raw line end follows every line that
// ended in a line feed (a carriage return before it dropped). The output
// is flushed at the end.
void print_lines_with(char *text, int (*print)(const char *));
// The same at an output level (0 the text, 3 the error style of the
// toolkit's error stream), the style set for it first.
void print_lines_at_level(int level, char *text, int (*print)(const char *));

// The cached global reference to java/lang/String (null when it cannot be
// had).
jclass jni_string_class(JNIEnv *env);
// A new UTF-8 copy (malloc'ed, freed by the caller) of a Java string; null
// for a null string or a failed conversion.
char *jni_get_string(JNIEnv *env, jstring s);
// A new Java string of a UTF-8 text of len bytes (len < 0: up to its NUL);
// null when Java threw.
jstring jni_new_string(JNIEnv *env, const char *text, int64_t len = -1);
// True for an array; for a null one a NullPointerException is thrown to
// the Java caller (as Java's own array access does) and false returned, so
// that no JNI array call is made on it.
bool jni_array_given(JNIEnv *env, jarray a);
// A malloc'ed copy of the whole array (at least one byte allocated); its
// length in *len. Null after an OutOfMemoryError, or for a null array.
char *jni_get_byte_array(JNIEnv *env, jbyteArray a, int *len);
// A malloc'ed buffer of count bytes holding the array's bytes from start;
// the array's length in *len. When start + count passes the array an
// IndexOutOfBoundsException is thrown and the buffer returned uncopied.
// Null for a null array (NullPointerException).
char *jni_get_byte_array_region(JNIEnv *env, jbyteArray a, int start, int count, int *len);
