package com.korva.test;

import com.korva.kfi.KFIToolkit;

/** Static methods that javacall's tests call. */
public final class Calls {
    private Calls() {
    }

    /** Returns 7. */
    public static int seven(String[] args) {
        return 7;
    }

    /** Prints the number of arguments and each one in brackets. */
    public static int echo(String[] args) {
        KFIToolkit.display("count " + args.length + "\n");
        for (String a : args) {
            KFIToolkit.display("[" + a + "]\n");
        }
        return 0;
    }

    /** Prints its own class name as Java sees it. */
    public static int whoami(String[] args) {
        KFIToolkit.display(Calls.class.getName() + "\n");
        return 0;
    }

    /** Throws with a two-line message. */
    public static int fail(String[] args) {
        throw new IllegalStateException("first line\r\nsecond line");
    }

    /** Runs each argument as a command; the first non-zero code. */
    public static int run(String[] args) {
        for (String a : args) {
            int rc = KFIToolkit.executeCommand(a, false);
            if (rc != 0) {
                return rc;
            }
        }
        return 0;
    }

    /** Prints the version javacall was called under. */
    public static int version(String[] args) {
        KFIToolkit.display("version " + KFIToolkit.getCallerVersion() + "\n");
        return 0;
    }

    /** Sleeps until interrupted; never returns by itself. */
    public static int sleepForever(String[] args) throws InterruptedException {
        while (true) {
            Thread.sleep(100);
        }
    }
}
