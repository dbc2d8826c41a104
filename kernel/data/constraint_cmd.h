// The constraint command: a numbered store of linear-constraint texts
// (constraint 3 holding "x1 = x2") that estimation commands read by
// number, and the classifier of test and constraint hypotheses.
//
// A constraint is the named object of kind 13 named by its number ("1" to
// "1999") whose payload is the text as typed.
#pragma once

constexpr int NOBJ_CONSTRAINT = 13;
constexpr int CONSTRAINT_MAX = 1999;

// Kinds of a hypothesis text.
enum : int {
    HYP_INVALID = 0,      // an opening bracket that is never closed
    HYP_EQUATION = 1,     // an equals sign outside a leading bracket
    HYP_TERMS = 2,        // a list of terms, or a bracket followed by other text
    HYP_EQ = 3,           // [eq]
    HYP_EQ_TERMS = 4,     // [eq]: terms
    HYP_EQ2 = 5,          // [eq1=eq2]
    HYP_EQ2_TERMS = 6,    // [eq1=eq2]: terms
    HYP_EMPTY = 7,        // nothing, or a text that begins with a comma
};

// The kind of a hypothesis text. Every "==" in the text becomes "= ".
int hypothesis_kind(char *text);
