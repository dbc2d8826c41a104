// The host's entry to the table of services the kernel asks of it.
#include "include/korva/host/host_services.h"

#include "kernel/interp/core/host_services.h"

host_services &host_service_hooks() { return host; }
