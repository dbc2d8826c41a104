package com.korva.kfi;

import java.io.PrintWriter;
import java.io.StringWriter;

/** Printing, commands and the caller's version, served by the kernel. */
public final class KFIToolkit {
    private KFIToolkit() {
    }

    /** Prints KMCL text in the result style. */
    public static native void display(String text);

    /** Prints KMCL text in the error style. */
    public static native void error(String text);

    /** Prints like error while the debug setting is on; whether it printed. */
    public static native boolean errorDebug(String text);

    /** Runs a command line (echoed when echo is set); its return code. */
    public static native int executeCommand(String cmd, boolean echo);

    /** The version in force, e.g. 15.1. */
    public static native double getCallerVersion();

    /** Lets the kernel notice Break at its usual rate; the Break flag. */
    public static native int pollstd();

    /** Lets the kernel notice Break now; the Break flag. */
    public static native int pollnow();

    /** A new temporary name. */
    public static native String getTempName();

    /** A new temporary file name (full path). */
    public static native String getTempFile();

    /** The current folder. */
    public static native String getWorkingDir();

    /** Whether the text is a valid, unreserved name. */
    public static native boolean isValidName(String name);

    /** The value in a display format (at most 56 bytes); null for an invalid format. */
    public static native String formatValue(double value, String format);

    /** The stack trace of t as one text with line ends. */
    public static String stackTraceToString(Throwable t) {
        StringWriter w = new StringWriter();
        t.printStackTrace(new PrintWriter(w));
        return w.toString();
    }

    /** Asks the virtual machine to collect garbage. */
    public static void callGC() {
        System.gc();
    }
}
