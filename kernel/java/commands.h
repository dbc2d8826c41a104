// The built-in commands of the Java bridge: javacall and jniinit.
#pragma once

#include "kernel/java/javacall.h"
