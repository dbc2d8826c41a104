package com.korva;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;

/**
 * The kernel's entry for javacall: loads a class from a class path through
 * a class loader of its own and calls its static int method(String[]).
 */
public final class Javacall {
    private static String lastClasspath = "";
    private static URLClassLoader loader = null;
    private static String loaderPath = null;

    private Javacall() {
    }

    /** Loads cls from the sep-separated class path and calls method(args); its result. */
    public static int load(String cls, String method, String classpath, String sep, String[] args)
            throws Exception {
        lastClasspath = classpath == null ? "" : classpath;
        ClassLoader cl = loaderFor(lastClasspath, sep);
        Class<?> c = Class.forName(cls, true, cl);
        Method m = c.getMethod(method, String[].class);
        if (!Modifier.isStatic(m.getModifiers()) || m.getReturnType() != int.class) {
            throw new NoSuchMethodException(cls + "." + method + " is not a static int method(String[])");
        }
        try {
            return (Integer) m.invoke(null, (Object) args);
        } catch (java.lang.reflect.InvocationTargetException e) {
            Throwable t = e.getCause();
            if (t instanceof Exception) {
                throw (Exception) t;
            }
            if (t instanceof Error) {
                throw (Error) t;
            }
            throw e;
        }
    }

    /** Forgets the classes loaded so far. */
    public static void discard() {
        if (loader != null) {
            try {
                loader.close();
            } catch (java.io.IOException e) {
                // the loader is dropped either way
            }
        }
        loader = null;
        loaderPath = null;
    }

    /** The class path of the last load. */
    public static String getLastClasspath() {
        return lastClasspath;
    }

    private static ClassLoader loaderFor(String classpath, String sep) throws Exception {
        if (loader != null && classpath.equals(loaderPath)) {
            return loader;
        }
        discard();
        List<URL> urls = new ArrayList<>();
        for (String entry : classpath.split(java.util.regex.Pattern.quote(sep == null ? ";" : sep))) {
            if (!entry.isEmpty()) {
                urls.add(new File(entry).toURI().toURL());
            }
        }
        loader = new URLClassLoader(urls.toArray(new URL[0]), Javacall.class.getClassLoader());
        loaderPath = classpath;
        return loader;
    }
}
