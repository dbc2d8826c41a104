// No Java virtual machine is hosted in this build: a call of a Java class
// fails as it does when the virtual machine cannot be started.
#include "kernel/java/java_bridge.h"

java_state java;

int javacall_load(const char *class_path, const char *method, const char *args,
                  const char *class_path_list, const char *extra)
{
    (void)class_path;
    (void)method;
    (void)args;
    (void)class_path_list;
    (void)extra;
    return 5008;
}
