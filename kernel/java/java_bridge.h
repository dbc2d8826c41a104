// The Java bridge's entries that the executor uses at start-up.
#pragma once
#include <cstdint>

struct java_state {
    uint8_t update_in_progress = 0;  // while set the JVM may not start
};

extern java_state java;

// Loads a Java class and calls one of its static methods; a return code.
int javacall_load(const char *class_path, const char *method, const char *args,
                  const char *class_path_list, const char *extra);
