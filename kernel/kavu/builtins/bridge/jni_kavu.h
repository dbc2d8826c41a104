// The natives of the toolkit's Kavu class: Java reads the size, elements
// and element type of Kavu globals.
#pragma once
#include <jni.h>

// Registers them on com/korva/kfi/Kavu; 0, or 5100 as jni_register_class.
int jni_register_kavu(JNIEnv *env);
