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
