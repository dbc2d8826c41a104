package com.korva;

import java.security.Permission;

/**
 * Keeps Java code that the program runs (javacall's classes above all) from
 * ending the whole process: System.exit and Runtime.halt throw Refused
 * instead, so the call fails and the session with its data goes on. Every
 * other permission is granted, and the guard cannot be replaced or removed.
 */
@SuppressWarnings("removal")
public final class ExitGuard extends SecurityManager {
    /** The refusal of an exit; its message names the status asked for. */
    public static final class Refused extends SecurityException {
        private static final long serialVersionUID = 1L;
        private final int status;

        Refused(int status) {
            super("Java code may not end the program (its exit with status " + status + " refused)");
            this.status = status;
        }

        public int status() {
            return status;
        }
    }

    private ExitGuard() {
    }

    /**
     * Installs the guard once; 1 when it is in force, 0 when this runtime
     * does not allow one (a security manager disallowed or removed).
     */
    public static int install() {
        if (System.getSecurityManager() instanceof ExitGuard) {
            return 1;
        }
        try {
            System.setSecurityManager(new ExitGuard());
            return 1;
        } catch (UnsupportedOperationException | SecurityException e) {
            return 0;
        }
    }

    @Override
    public void checkExit(int status) {
        throw new Refused(status);
    }

    @Override
    public void checkPermission(Permission p) {
        if (p instanceof RuntimePermission) {
            String name = p.getName();
            if (name.startsWith("exitVM")) {
                throw new Refused(exitStatus(name));
            }
            if (name.equals("setSecurityManager")) {
                throw new SecurityException("the program's exit guard cannot be replaced");
            }
        }
    }

    @Override
    public void checkPermission(Permission p, Object context) {
        checkPermission(p);
    }

    private static int exitStatus(String name) {
        int dot = name.indexOf('.');
        try {
            return dot < 0 ? 0 : Integer.parseInt(name.substring(dot + 1));
        } catch (NumberFormatException e) {
            return 0;
        }
    }
}
