package com.korva.kfi;

/** Value-label sets and the sets the current dataset's variables use. */
public final class ValueLabel {
    private ValueLabel() {
    }

    public static native String[] getNames();
    public static native int[] getValues(String name);
    public static native String[] getLabels(String name);
    public static native String getLabel(String name, int value);
    public static native int createLabel(String name);
    public static native int removeLabel(String name);
    public static native int setLabelValue(String name, int value, String label);
    public static native int removeLabelValue(String name, int value);
    public static native String getVarValueLabel(int var);
    public static native int setVarValueLabel(int var, String name);
}
