package com.korva.test;

import com.korva.kfi.KFIToolkit;

/** Java code that tries to end the program, for javacall's exit guard. */
public final class ExitCalls {
    private ExitCalls() {
    }

    /** System.exit with the status given. */
    public static int quit(String[] args) {
        System.exit(Integer.parseInt(args[0]));
        return 0;
    }

    /** Runtime.halt with the status given. */
    public static int halt(String[] args) {
        Runtime.getRuntime().halt(Integer.parseInt(args[0]));
        return 0;
    }

    /** Catches the refusal of its own exit and goes on. */
    public static int caught(String[] args) {
        try {
            System.exit(4);
        } catch (SecurityException e) {
            KFIToolkit.display("caught: " + e.getMessage() + "\n");
        }
        return 7;
    }

    /** Ends from a thread of its own; the call waits for it. */
    public static int thread(String[] args) throws InterruptedException {
        Thread t = new Thread(() -> System.exit(5));
        t.setUncaughtExceptionHandler((th, e) -> KFIToolkit.display("thread: " + e.getMessage() + "\n"));
        t.start();
        t.join();
        return 0;
    }
}
