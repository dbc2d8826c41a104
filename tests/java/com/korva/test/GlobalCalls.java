package com.korva.test;

import com.korva.kfi.GlobalBase;
import com.korva.kfi.KFIToolkit;

/** javacall targets for macros, scalars, results and characteristics. */
public final class GlobalCalls {
    private GlobalCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    private static final int G = GlobalBase.TYPE_GLOBAL;
    private static final int R = GlobalBase.TYPE_RRETURN;
    private static final int E = GlobalBase.TYPE_ERETURN;
    private static final int S = GlobalBase.TYPE_SRETURN;
    private static final int C = GlobalBase.TYPE_CRETURN;
    private static final int P = GlobalBase.TYPE_RETURN;

    /** Sets macros and scalars of every kind; prints the codes. */
    public static int set(String[] args) {
        String long33 = "a23456789012345678901234567890123";
        say("macro " + GlobalBase.setMacro("gm", "global text", G, "visible") + " "
                + GlobalBase.setMacro("x", "abc", R, "visible") + " " + GlobalBase.setMacro("x", "abcd", R, "visible")
                + " " + GlobalBase.setMacro("em", "from e", E, "visible") + " "
                + GlobalBase.setMacro("sm", "from s", S, "visible") + " "
                + GlobalBase.setMacro(long33, "t", E, "visible") + " " + GlobalBase.setMacro(long33, "t", C, "visible")
                + " " + GlobalBase.setMacro("1x", "t", G, "visible") + " " + GlobalBase.setMacro("a.b", "t", R, "visible"));
        say("scalar " + GlobalBase.setScalar("gs", 2.5, G, "visible") + " " + GlobalBase.setScalar("rs", 7, R, "visible")
                + " " + GlobalBase.setScalar("es", -1, E, "visible") + " " + GlobalBase.setScalar("ss", 1, S, "visible")
                + " " + GlobalBase.setStringScalar("gstr", "text ünïcode", G) + " "
                + GlobalBase.setStringScalar("cstr", "x", C));
        say("char " + GlobalBase.setCharacteristic("_dta", "note1", "a note") + " "
                + GlobalBase.setCharacteristic("v", "mine", "on v"));
        return 0;
    }

    /** Reads back what set stored, and c() values. */
    public static int get(String[] args) {
        say("macros " + GlobalBase.getMacro("gm", G) + " | " + GlobalBase.getMacro("x", R) + " | "
                + GlobalBase.getMacro("em", E) + " | " + GlobalBase.getMacro("sm", S) + " | "
                + GlobalBase.getMacro("nosuch", G) + " | " + GlobalBase.getMacro("_loc", G) + " | "
                + GlobalBase.getMacro("rs", R));
        say("scalars " + GlobalBase.getScalar("gs", G) + " " + GlobalBase.getScalar("rs", R) + " "
                + GlobalBase.getScalar("es", E) + " " + GlobalBase.getScalar("ss", S) + " "
                + GlobalBase.getScalar("gstr", G) + " " + GlobalBase.getStringScalar("gs", G) + " ["
                + GlobalBase.getStringScalar("gstr", G) + "]");
        say("c " + GlobalBase.getScalar("maxvar", C) + " " + GlobalBase.getStringScalar("os", C) + " "
                + GlobalBase.getMacro("os", C) + " " + GlobalBase.getScalar("os", C) + " "
                + GlobalBase.setScalar("maxvar", 1, C, "visible"));
        say("char [" + GlobalBase.getCharacteristic("_dta", "note1") + "] [" + GlobalBase.getCharacteristic("v", "mine")
                + "] " + GlobalBase.getCharacteristic("v", "nosuch"));
        return 0;
    }

    /** Pending return() results of the running program. */
    public static int pending(String[] args) {
        say("return " + GlobalBase.setMacro("pm", "pending", P, "visible") + " "
                + GlobalBase.setScalar("ps", 3, P, "visible") + " " + GlobalBase.getMacro("pm", P) + " "
                + GlobalBase.getScalar("ps", P));
        return 0;
    }
}
