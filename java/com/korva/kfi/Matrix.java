package com.korva.kfi;

/**
 * Named matrices with their row and column names. Readers take a matrix
 * reference (name, r(name), e(name), return(name)); writers work on global
 * matrices. Rows and columns are numbered from 0.
 */
public final class Matrix {
    private Matrix() {
    }

    public static native double[] getMatrix(String name);
    public static native int getMatrixRow(String name);
    public static native int getMatrixCol(String name);
    public static native String[] getMatrixRowNames(String name);
    public static native String[] getMatrixColNames(String name);
    public static native int setMatrixRowNames(String name, String[] names);
    public static native int setMatrixColNames(String name, String[] names);
    public static native int createMatrix(String name, int rows, int cols, double value, boolean symmetric);
    public static native int storeMatrixAt(String name, int row, int col, double value);
    public static native int convertSymmetricToStd(String name);
}
