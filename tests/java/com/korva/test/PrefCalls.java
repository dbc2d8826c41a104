package com.korva.test;

import com.korva.KrUrlExtender;
import com.korva.Resource;
import com.korva.kfi.KFIToolkit;
import com.korva.kfi.util.Preference;
import com.korva.ui.UITools;
import java.util.Arrays;

/** javacall targets for saved settings, texts, network settings and the interface tools. */
public final class PrefCalls {
    private PrefCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    public static int run(String[] args) {
        say("pref " + Preference.getSavedPref("JavaTest", "colour", "none") + " "
                + Preference.setSavedPref("JavaTest", "colour", "blue") + " "
                + Preference.getSavedPref("JavaTest", "colour", "none"));
        Preference.deleteSavedPref("JavaTest", "colour");
        say("deleted " + Preference.getSavedPref("JavaTest", "colour", "none") + " "
                + Preference.getSavedPref(null, "colour", "none"));
        say("resource " + Resource.getResource("ui_ex", "no_such_key_here") + " " + Resource.getResource(null, "x"));
        say("proxy " + KrUrlExtender.getProxyEnabled() + " " + KrUrlExtender.getProxyHost() + " "
                + KrUrlExtender.getProxyPort() + " " + KrUrlExtender.getProxyAuthEnabled() + " agent "
                + !KrUrlExtender.getAgent().isEmpty());
        say("busy " + UITools.isKorvaBusy() + " dialog " + UITools.showDialog("regress", "", "") + " geometry "
                + UITools._getSysWindowBg() + " " + UITools._getWindowX() + " " + UITools._getWindowCX() + " chooser "
                + Arrays.toString(UITools.krFileDialog("c", "t", "", "", false, true)) + " "
                + UITools.krFileDialog(null, "t", "", "", false, false));
        say("execute " + UITools.execute("display 6*7") + " " + UITools.execute("nosuchcmd"));
        return 0;
    }
}
