package com.korva;

/**
 * Keeps Java code that the program runs (javacall's classes above all) from
 * ending the whole process. The kernel binds the runtime's first step of
 * every exit and halt (taken by Runtime.exit, System.exit and Runtime.halt
 * before any shutdown hook runs) to a native that throws the refusal made
 * here, so the call fails in the code that made it and the session with its
 * data goes on.
 */
public final class ExitGuard {
    /** The refusal of an exit; its message names the call refused. */
    public static final class Refused extends SecurityException {
        private static final long serialVersionUID = 1L;

        Refused(String call) {
            super("Java code may not end the program (its " + call + " refused)");
        }
    }

    private ExitGuard() {
    }

    /**
     * The refusal of the exit the calling thread is in: the outermost of
     * System.exit, Runtime.exit and Runtime.halt in the run of the
     * runtime's frames that led to it.
     */
    static Refused refusal() {
        String call = StackWalker.getInstance().walk(frames -> {
            String outer = "exit";
            for (StackWalker.StackFrame f : (Iterable<StackWalker.StackFrame>) frames::iterator) {
                String cls = f.getClassName();
                String name = cls.substring(cls.lastIndexOf('.') + 1) + "." + f.getMethodName();
                if (cls.equals(ExitGuard.class.getName()) || cls.equals("java.lang.Shutdown")) {
                    continue;
                }
                if (!name.equals("System.exit") && !name.equals("Runtime.exit") && !name.equals("Runtime.halt")) {
                    break;
                }
                outer = name;
            }
            return outer;
        });
        return new Refused(call);
    }
}
