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

    /**
     * Runtime.exit between two shutdown hooks: the refusal comes before any
     * hook runs, and the runtime has not begun to end (it still takes a
     * hook and gives both back).
     */
    public static int hooked(String[] args) {
        Runtime rt = Runtime.getRuntime();
        Thread first = new Thread(() -> KFIToolkit.display("first hook ran\n"));
        rt.addShutdownHook(first);
        try {
            rt.exit(6);
        } catch (SecurityException e) {
            KFIToolkit.display("refused: " + e.getMessage() + "\n");
        }
        Thread second = new Thread(() -> KFIToolkit.display("second hook ran\n"));
        rt.addShutdownHook(second);
        return rt.removeShutdownHook(first) && rt.removeShutdownHook(second) ? 8 : 9;
    }

    /** System.exit called through reflection: the refusal is the cause of the call's failure. */
    public static int reflected(String[] args) throws Exception {
        try {
            System.class.getMethod("exit", int.class).invoke(null, 2);
        } catch (java.lang.reflect.InvocationTargetException e) {
            KFIToolkit.display("reflected: " + e.getCause().getMessage() + "\n");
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
