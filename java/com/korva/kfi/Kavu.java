package com.korva.kfi;

/** Global Kavu variables, read only; rows and columns numbered from 0. */
public final class Kavu {
    private Kavu() {
    }

    public static native long getKavuRowTotal(String name);
    public static native long getKavuColTotal(String name);
    public static native double getKavuRealAt(String name, long row, long col);
    public static native double[] getKavuCompAt(String name, long row, long col);
    public static native String getKavuStringAt(String name, long row, long col);
    public static native String getKavuEltype(String name);
    public static native double[] getKavuReal(String name);
    public static native double[] getKavuComp(String name);
    public static native String[] getKavuString(String name);
}
