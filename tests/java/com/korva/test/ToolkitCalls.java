package com.korva.test;

import com.korva.kfi.KFIToolkit;

/** javacall targets for the printing and utility natives. */
public final class ToolkitCalls {
    private ToolkitCalls() {
    }

    /** Prints through display, error and errorDebug, then the utilities' answers. */
    public static int run(String[] args) {
        KFIToolkit.display("two lines\r\n{bf:in KMCL}\r\n");
        KFIToolkit.error("an error line\n");
        boolean printed = KFIToolkit.errorDebug("only with debug on\n");
        KFIToolkit.display("errorDebug " + printed + "\n");
        KFIToolkit.display("names " + KFIToolkit.isValidName("a".repeat(129)) + " " + KFIToolkit.isValidName("a b") + " "
                + KFIToolkit.isValidName("if") + " " + KFIToolkit.isValidName("_x") + " " + KFIToolkit.isValidName(null)
                + "\n");
        KFIToolkit.display("format [" + KFIToolkit.formatValue(3.14159, "%9.2f") + "] ["
                + KFIToolkit.formatValue(1234567.5, "%20.0fc") + "] " + KFIToolkit.formatValue(1, "nonsense") + " "
                + KFIToolkit.formatValue(1, "%60.0f").length() + "\n");
        String a = KFIToolkit.getTempFile();
        String b = KFIToolkit.getTempFile();
        KFIToolkit.display("tempfile " + !a.equals(b) + " " + a.startsWith(KFIToolkit.getWorkingDir().isEmpty() ? "/" : "/")
                + " tempname " + KFIToolkit.getTempName().matches("__[0-9A-Z]{6}") + "\n");
        KFIToolkit.display("poll " + KFIToolkit.pollstd() + " " + KFIToolkit.pollnow() + "\n");
        return 0;
    }
}
