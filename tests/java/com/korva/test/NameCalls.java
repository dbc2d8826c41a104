package com.korva.test;

import com.korva.kfi.Data;
import com.korva.kfi.ValueLabel;
import java.nio.charset.StandardCharsets;

/**
 * javacall targets that add a variable or a value-label set under a name
 * given as "h" followed by the hexadecimal digits of its bytes (so that
 * blanks and control bytes cross the command line); each returns the
 * code the toolkit gave.
 */
public final class NameCalls {
    private NameCalls() {
    }

    private static String decode(String hex) {
        byte[] b = new byte[(hex.length() - 1) / 2];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) Integer.parseInt(hex.substring(1 + 2 * i, 3 + 2 * i), 16);
        }
        return new String(b, StandardCharsets.UTF_8);
    }

    /** A double variable under the name. */
    public static int addvar(String[] args) {
        return Data.addVarDouble(decode(args[0]));
    }

    /** A value-label set under the name (1 "one"), attached to variable 1. */
    public static int label(String[] args) {
        String name = decode(args[0]);
        int rc = ValueLabel.createLabel(name);
        if (rc == 0) {
            rc = ValueLabel.setLabelValue(name, 1, "one");
        }
        if (rc == 0) {
            rc = ValueLabel.setVarValueLabel(1, name);
        }
        return rc;
    }
}
