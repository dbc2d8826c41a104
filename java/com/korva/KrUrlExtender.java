package com.korva;

/** The network settings and the progress report of downloads made in Java. */
public final class KrUrlExtender {
    private KrUrlExtender() {
    }

    public static native void status_show_percent(double done, double total);
    public static native boolean getProxyEnabled();
    public static native String getProxyHost();
    public static native int getProxyPort();
    public static native boolean getProxyAuthEnabled();
    public static native String getProxyUser();
    public static native String getProxyPasswd();
    public static native String getAgent();
}
