// The constraint command: a numbered store of linear-constraint texts
// (constraint 3 holding "x1 = x2") that estimation commands read by
// number, and the classifier of test and constraint specifications.
//
// A constraint is the named object of kind 13 named by its number ("1" to
// "1999") whose payload is the text as typed.
#pragma once

constexpr int NOBJ_CONSTRAINT = 13;
constexpr int CONSTRAINT_MAX = 1999;

// Kinds of a specification.
enum : int {
    SPEC_INVALID = 0,      // an opening bracket that is never closed
    SPEC_EQUATION = 1,     // an equals sign outside a leading bracket
    SPEC_TERMS = 2,        // a list of terms, or a bracket followed by other text
    SPEC_EQ = 3,           // [eq]
    SPEC_EQ_TERMS = 4,     // [eq]: terms
    SPEC_EQ2 = 5,          // [eq1=eq2]
    SPEC_EQ2_TERMS = 6,    // [eq1=eq2]: terms
    SPEC_EMPTY = 7,        // nothing, or a text that begins with a comma
};

// The kind of a specification. Every "==" in the text becomes "= ".
int test_spec_kind(char *text);
