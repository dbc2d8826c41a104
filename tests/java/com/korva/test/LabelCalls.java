package com.korva.test;

import com.korva.kfi.KFIToolkit;
import com.korva.kfi.ValueLabel;
import java.util.Arrays;

/** javacall targets for value labels. */
public final class LabelCalls {
    private LabelCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    /** Builds the set yn, attaches it to variable 1, and shows what reads back. */
    public static int run(String[] args) {
        say("set " + ValueLabel.setLabelValue("yn", 1, "yes") + " " + Arrays.toString(ValueLabel.getValues("yn")));
        say("set " + ValueLabel.setLabelValue("yn", 0, "no") + " " + Arrays.toString(ValueLabel.getValues("yn")) + " "
                + Arrays.toString(ValueLabel.getLabels("yn")));
        say("replace " + ValueLabel.setLabelValue("yn", 1, "oui") + " " + Arrays.toString(ValueLabel.getLabels("yn")));
        say("get " + ValueLabel.getLabel("yn", 0) + " " + ValueLabel.getLabel("yn", 7) + " " + ValueLabel.getLabel("none", 0));
        say("create " + ValueLabel.createLabel("yn") + " " + ValueLabel.createLabel("a b") + " "
                + ValueLabel.createLabel("empty") + " " + Arrays.toString(ValueLabel.getValues("empty")));
        say("remove " + ValueLabel.removeLabelValue("yn", 5) + " " + ValueLabel.removeLabelValue("none", 1) + " "
                + ValueLabel.setLabelValue("gone", 3, "three") + " " + ValueLabel.removeLabelValue("gone", 3) + " "
                + Arrays.toString(ValueLabel.getValues("gone")));
        say("names " + Arrays.toString(ValueLabel.getNames()));
        say("var " + ValueLabel.setVarValueLabel(1, "yn") + " " + ValueLabel.getVarValueLabel(1) + " "
                + ValueLabel.setVarValueLabel(99, "yn") + " " + ValueLabel.setVarValueLabel(1, "1bad") + " "
                + ValueLabel.getVarValueLabel(99));
        say("drop " + ValueLabel.removeLabel("empty") + " " + ValueLabel.removeLabel("none") + " "
                + Arrays.toString(ValueLabel.getNames()));
        return 0;
    }

    /** Clears variable 1's value label. */
    public static int clear(String[] args) {
        say("clear " + ValueLabel.setVarValueLabel(1, "") + " [" + ValueLabel.getVarValueLabel(1) + "]");
        return 0;
    }
}
