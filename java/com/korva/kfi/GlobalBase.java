package com.korva.kfi;

/**
 * Macros, scalars, stored results, c() values and characteristics. The
 * type argument says where a macro or scalar lives.
 */
public class GlobalBase {
    /** Global macros (a name beginning with "_" is a local) and global scalars. */
    public static final int TYPE_GLOBAL = 1;
    /** The running program's pending return() results. */
    public static final int TYPE_RETURN = 2;
    /** r() results. */
    public static final int TYPE_RRETURN = 3;
    /** e() results. */
    public static final int TYPE_ERETURN = 4;
    /** s() macros. */
    public static final int TYPE_SRETURN = 5;
    /** c() values (read only). */
    public static final int TYPE_CRETURN = 6;

    protected GlobalBase() {
    }

    public static native String getMacro(String name, int type);
    public static native int setMacro(String name, String value, int type, String attribute);
    public static native Double getScalar(String name, int type);
    public static native int setScalar(String name, double value, int type, String attribute);
    public static native String getStringScalar(String name, int type);
    public static native int setStringScalar(String name, String value, int type);
    public static native String getCharacteristic(String owner, String name);
    public static native int setCharacteristic(String owner, String name, String text);
}
