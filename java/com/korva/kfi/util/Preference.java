package com.korva.kfi.util;

/** The kernel's saved settings, addressed by section and name. */
public final class Preference {
    private Preference() {
    }

    /** The stored value, or dflt when none is stored. */
    public static native String getSavedPref(String section, String name, String dflt);
    /** Whether the value was written. */
    public static native boolean setSavedPref(String section, String name, String value);
    public static native void deleteSavedPref(String section, String name);
}
