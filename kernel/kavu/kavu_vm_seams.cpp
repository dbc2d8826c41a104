// The stand-in record of the Kavu virtual machine's registers.
#include "kernel/kavu/kavu_vm_seams.h"

KavuVM kavu_vm;
