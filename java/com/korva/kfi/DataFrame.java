package com.korva.kfi;

/**
 * Named data frames: datasets beside the current one, each addressed by
 * its name; variables and observations are numbered from 1.
 */
public final class DataFrame {
    public static final int TYPE_BYTE = Data.TYPE_BYTE;
    public static final int TYPE_INT = Data.TYPE_INT;
    public static final int TYPE_LONG = Data.TYPE_LONG;
    public static final int TYPE_FLOAT = Data.TYPE_FLOAT;
    public static final int TYPE_DOUBLE = Data.TYPE_DOUBLE;
    public static final int TYPE_STRL = Data.TYPE_STRL;
    public static final int TYPE_STR = Data.TYPE_STR;

    private DataFrame() {
    }

    public static native int allocate(String frame);
    public static native int free(String frame);
    public static native double getNum(String frame, int var, long obs);
    public static native String getStr(String frame, int var, long obs);
    public static native boolean isStrLBinary(String frame, int var, long obs) throws java.io.IOException;
    public static native long getBytesSize(String frame, int var, long obs);
    public static native int getBytes(String frame, int var, long obs, byte[] b, int off, int len, long pos);
    public static native int storeNum(String frame, int var, long obs, double value);
    public static native int storeStr(String frame, int var, long obs, String value);
    public static native int allocateBytes(String frame, int var, long obs, long length, boolean binary);
    public static native int storeBytes(String frame, int var, long obs, byte[] b, int off, int len, long pos);
    public static native int storeBytes(String frame, int var, long obs, byte[] bytes, boolean binary);
    public static native String getVarFormat(String frame, int var);
    public static native int setVarFormat(String frame, int var, String format);
    public static native int dropVar(String frame, int var);
    public static native int getVarCount(String frame);
    public static native long getObsTotal(String frame);
    public static native int setObsTotal(String frame, long obs);
    public static native int getType(String frame, int var);
    public static native int addVarDouble(String frame, String name);
    public static native int addVarFloat(String frame, String name);
    public static native int addVarLong(String frame, String name);
    public static native int addVarInt(String frame, String name);
    public static native int addVarByte(String frame, String name);
    public static native int addVarStr(String frame, String name, int width);
    public static native int addVarStrL(String frame, String name);
    public static native int getVarIndex(String frame, String name);
    public static native String getVarName(String frame, int var);
    public static native int getStrVarWidth(String frame, int var);
    public static native boolean isVarTypeString(String frame, int var);
    public static native boolean isVarTypeStr(String frame, int var);
    public static native boolean isVarTypeStrL(String frame, int var);
}
