package com.korva.test;

import com.korva.kfi.KFIToolkit;
import com.korva.kfi.Kavu;
import java.util.Arrays;

/** javacall targets that read Kavu globals. */
public final class KavuCalls {
    private KavuCalls() {
    }

    /** Prints everything the natives give for each global named in args. */
    public static int show(String[] args) {
        for (String g : args) {
            long r = Kavu.getKavuRowTotal(g);
            long c = Kavu.getKavuColTotal(g);
            StringBuilder b = new StringBuilder(g + ": " + Kavu.getKavuEltype(g) + " " + r + " x " + c);
            b.append("\n  real ").append(Arrays.toString(Kavu.getKavuReal(g)));
            b.append("\n  comp ").append(Arrays.toString(Kavu.getKavuComp(g)));
            b.append("\n  string ").append(Arrays.toString(Kavu.getKavuString(g)));
            b.append("\n  (1,0) ").append(Kavu.getKavuRealAt(g, 1, 0)).append(' ');
            b.append(Arrays.toString(Kavu.getKavuCompAt(g, 1, 0))).append(" [").append(Kavu.getKavuStringAt(g, 1, 0));
            b.append("] at rows ").append(Kavu.getKavuRealAt(g, r, 0));
            KFIToolkit.display(b + "\n");
        }
        return 0;
    }
}
