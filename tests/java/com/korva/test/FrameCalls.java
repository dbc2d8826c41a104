package com.korva.test;

import com.korva.kfi.DataFrame;
import com.korva.kfi.KFIToolkit;

/** javacall targets for data frames. */
public final class FrameCalls {
    private FrameCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    /** Fills frame f and reads it back; no counter or type of the dataset changes. */
    public static int fill(String[] args) {
        say("allocate " + DataFrame.allocate("f") + " " + DataFrame.allocate("f") + " " + DataFrame.allocate("a b"));
        say("vars " + DataFrame.addVarByte("f", "b") + " " + DataFrame.addVarDouble("f", "d") + " "
                + DataFrame.addVarStr("f", "s", 10) + " " + DataFrame.addVarStrL("f", "l") + " "
                + DataFrame.addVarDouble("f", "d") + " " + DataFrame.addVarDouble("nosuch", "x"));
        say("obs " + DataFrame.setObsTotal("f", 2) + " " + DataFrame.getObsTotal("f") + " " + DataFrame.getVarCount("f"));
        say("format [" + DataFrame.getVarFormat("f", 2) + "] " + DataFrame.getNum("f", 2, 1));
        say("store " + DataFrame.storeNum("f", 1, 1, 1.5) + " " + DataFrame.storeNum("f", 1, 2, 200) + " "
                + DataFrame.storeNum("f", 2, 1, -127.9) + " " + DataFrame.storeStr("f", 3, 1, "a text longer than ten")
                + " " + DataFrame.storeStr("f", 4, 2, "strL € 😀"));
        say("read " + DataFrame.getNum("f", 1, 1) + " " + DataFrame.getNum("f", 1, 2) + " " + DataFrame.getNum("f", 2, 1)
                + " [" + DataFrame.getStr("f", 3, 1) + "] [" + DataFrame.getStr("f", 4, 2) + "] type "
                + DataFrame.getType("f", 1) + " " + DataFrame.getType("f", 9));
        say("names " + DataFrame.getVarName("f", 3) + " " + DataFrame.getVarIndex("f", "s") + " "
                + DataFrame.getVarIndex("f", "l") + " " + DataFrame.getVarIndex("f", "st") + " width "
                + DataFrame.getStrVarWidth("f", 3) + " " + DataFrame.isVarTypeStrL("f", 4));
        say("unknown " + DataFrame.getNum("nosuch", 1, 1) + " " + DataFrame.getVarIndex("nosuch", "x"));
        // A null array is Java's NullPointerException; the value stays.
        for (int k = 0; k < 3; k++) {
            try {
                int r = k == 0 ? DataFrame.getBytes("f", 4, 2, null, 0, 1, 0)
                        : k == 1 ? DataFrame.storeBytes("f", 4, 2, null, 0, 1, 0)
                        : DataFrame.storeBytes("f", 4, 2, null, false);
                say("null array " + k + " gave " + r);
            } catch (NullPointerException e) {
                say("null array " + k + " NullPointerException, still [" + DataFrame.getStr("f", 4, 2) + "]");
            }
        }
        return 0;
    }

    /** 100 frames at most; a freed entry is used again. */
    public static int limit(String[] args) {
        int last = 0;
        int made = 0;
        for (int k = 0; k < 100; k++) {
            last = DataFrame.allocate("g" + k);
            if (last == 0) {
                made++;
            }
        }
        say("made " + made + " then " + last);
        say("full " + DataFrame.allocate("extra") + " free " + DataFrame.free("g5") + " again "
                + DataFrame.allocate("extra") + " unknown " + DataFrame.free("nosuch"));
        for (int k = 0; k < 100; k++) {
            DataFrame.free("g" + k);
        }
        say("freed " + DataFrame.free("f") + " " + DataFrame.free("extra") + " " + DataFrame.getVarCount("f"));
        return 0;
    }
}
