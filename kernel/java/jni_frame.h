// The Java toolkit's table of named data frames and the type constants
// shared by the Data and DataFrame natives.
#pragma once
#include <jni.h>

#include "kernel/data/store/dsa_store.h"

constexpr int FRAME_MAX = 100;

// The store of the frame with exactly that name, or null.
dsa_store *frame_find(const char *name);
// Creates an empty frame. 0, 198 (blank in the name) or the name check's
// code, 111 (name in use, or all 100 frames taken), 909 or the store's
// start code.
int frame_allocate(const char *name);
// Frees a frame with all its values. 0, or 111 when there is none.
int frame_free(const char *name);

// The TYPE_* constant of the calling class (Data or DataFrame) for the
// storage type of variable var of s; -5100 when the constants cannot be
// read, -111 for a number outside 1..K.
int jdata_type_const(JNIEnv *env, jclass cls, const dsa_store *s, int var);
