package com.korva.kfi;

/**
 * The current dataset: cells, variables and observations (all numbered
 * from 1), and the varlist, if and in of the javacall that runs the code.
 */
public final class Data {
    public static final int TYPE_BYTE = 1;
    public static final int TYPE_INT = 2;
    public static final int TYPE_LONG = 3;
    public static final int TYPE_FLOAT = 4;
    public static final int TYPE_DOUBLE = 5;
    public static final int TYPE_STRL = 6;
    public static final int TYPE_STR = 7;

    private Data() {
    }

    public static native double getNum(int var, long obs);
    public static native String getStr(int var, long obs);
    public static native boolean isStrLBinary(int var, long obs) throws java.io.IOException;
    public static native long getBytesSize(int var, long obs);
    public static native int getBytes(int var, long obs, byte[] b, int off, int len, long pos);
    public static native String getFormattedValue(int var, long obs, boolean useLabel);
    public static native int storeNum(int var, long obs, double value);
    public static native int storeStr(int var, long obs, String value);
    public static native int allocateBytes(int var, long obs, long length, boolean binary);
    public static native int storeBytes(int var, long obs, byte[] b, int off, int len, long pos);
    public static native int storeBytes(int var, long obs, byte[] bytes, boolean binary);
    public static native int getVarCount();
    public static native long getObsTotal();
    public static native int setObsTotal(long obs);
    public static native int getBestType(double value);
    public static native int getType(int var);
    public static native int addVarDouble(String name);
    public static native int addVarFloat(String name);
    public static native int addVarLong(String name);
    public static native int addVarInt(String name);
    public static native int addVarByte(String name);
    public static native int addVarStr(String name, int width);
    public static native int addVarStrL(String name);
    public static native int getVarIndex(String name);
    public static native String getVarName(int var);
    public static native int renameVar(int var, String name);
    public static native String getVarLabel(int var);
    public static native int setVarLabel(int var, String label);
    public static native String getVarFormat(int var);
    public static native int setVarFormat(int var, String format);
    public static native int dropVar(int var);
    public static native String makeVarName(String text, boolean keepCase);
    public static native int getMaxStrLength();
    public static native int getMaxVars();
    public static native boolean isVarTypeString(int var);
    public static native boolean isVarTypeStr(int var);
    public static native int getStrVarWidth(int var);
    public static native boolean isVarTypeStrL(int var);
    public static native boolean isValueMissing(double value);
    public static native double getMissingValue();
    public static native Double getRealOfString(String text);
    public static native long getObsParsedIn1();
    public static native long getObsParsedIn2();
    public static native boolean isVarlistSpecified();
    public static native int getParsedVarCount();
    public static native int mapParsedVarIndex(int i);
    public static native boolean isParsedIfTrue(long obs);
}
