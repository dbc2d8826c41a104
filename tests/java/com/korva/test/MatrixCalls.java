package com.korva.test;

import com.korva.kfi.KFIToolkit;
import com.korva.kfi.Matrix;
import java.util.Arrays;

/** javacall targets for named matrices. */
public final class MatrixCalls {
    private MatrixCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    /** Prints the size, the elements and the names of the matrix named by args[0]. */
    public static int show(String[] args) {
        String m = args[0];
        say(m + ": " + Matrix.getMatrixRow(m) + " x " + Matrix.getMatrixCol(m) + " " + Arrays.toString(Matrix.getMatrix(m)));
        say("rows " + Arrays.toString(Matrix.getMatrixRowNames(m)) + " cols " + Arrays.toString(Matrix.getMatrixColNames(m)));
        return 0;
    }

    /** Creates, fills and names matrices; prints the codes. */
    public static int make(String[] args) {
        say("create " + Matrix.createMatrix("A", 3, 3, 0, true) + " " + Matrix.createMatrix("B", 2, 3, 1, true));
        say("store " + Matrix.storeMatrixAt("A", 0, 2, 5) + " " + Matrix.storeMatrixAt("A", 1, 1, 2) + " "
                + Matrix.storeMatrixAt("A", 3, 0, 1) + " " + Matrix.storeMatrixAt("nosuch", 0, 0, 1) + " "
                + Matrix.storeMatrixAt("1A", 0, 0, 1) + " " + Matrix.storeMatrixAt("B", 1, 2, 7));
        say("names " + Matrix.setMatrixRowNames("B", new String[] {"eq1:x", "eq1:_cons"}) + " "
                + Matrix.setMatrixColNames("B", new String[] {"a", "b"}) + " "
                + Matrix.setMatrixColNames("B", new String[] {"a", "b", "c"}) + " "
                + Matrix.setMatrixRowNames("nosuch", new String[] {"a"}));
        return 0;
    }

    /** Turns the symmetric matrix A into full storage. */
    public static int full(String[] args) {
        say("full " + Matrix.convertSymmetricToStd("A") + " " + Matrix.convertSymmetricToStd("A") + " "
                + Matrix.convertSymmetricToStd("nosuch"));
        // In full storage an element no longer has a mirrored twin.
        say("store " + Matrix.storeMatrixAt("A", 0, 1, 9));
        return 0;
    }
}
