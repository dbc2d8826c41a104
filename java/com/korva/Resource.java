package com.korva;

/** Localised interface texts. */
public final class Resource {
    private Resource() {
    }

    /** The text of key in the text file kind, or the key when it is not found. */
    public static native String getResource(String kind, String key);
    /** A formatted message: the first word is the key, the others its arguments. */
    public static native String getMsgFmt(String text);
}
