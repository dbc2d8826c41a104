// The Java settings: the query java panel and the set handlers of the
// virtual machine's heap and library, which the Java bridge puts into the
// settings' tables when it registers. The values live only in the settings
// file (section "java"); while a virtual machine runs, a change takes
// effect after a restart.
#pragma once

// query java: whether Java is initialized, its heap usage and class paths
// while it runs, then the heap maximum and the library path.
int java_query_panel();

// set java_heapinit #[k|m|g], set java_heapmax [#[k|m|g]] (alone: back to
// the default), set java_vmpath path.
int set_java_heapinit();
int set_java_heapmax();
int set_java_vmpath();
