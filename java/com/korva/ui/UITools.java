package com.korva.ui;

/** Commands, the busy state and the interface's windows, served by the kernel. */
public final class UITools {
    private UITools() {
    }

    /** Queues a command as typed input (shown) or as a hidden command. */
    public static native void queue(String command, boolean show);
    /** Runs a command without echo; its return code, -1 when the kernel is busy. */
    public static native int execute(String command);
    public static native boolean isKorvaBusy();
    public static native boolean showDialog(String name, String arg, String extra);
    public static native void view(String topic);
    public static native int _getSysWindowBg();
    public static native int _getWindowX();
    public static native int _getWindowY();
    public static native int _getWindowCX();
    public static native int _getWindowCY();
    public static native String[] krFileDialog(String windowClass, String title, String folder, String filter,
            boolean save, boolean multiple);
}
