package com.korva.test;

import com.korva.kfi.Data;
import com.korva.kfi.KFIToolkit;

/** javacall targets that read and change the current dataset. */
public final class DataCalls {
    private DataCalls() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    private static String num(double x) {
        if (Data.isValueMissing(x)) {
            return x == Data.getMissingValue() ? "." : "missing(" + Double.doubleToRawLongBits(x) + ")";
        }
        return Double.toString(x);
    }

    /** Every cell of the dataset, one observation a line. */
    public static int show(String[] args) {
        int k = Data.getVarCount();
        long n = Data.getObsTotal();
        say("K=" + k + " N=" + n);
        for (long i = 1; i <= n; i++) {
            StringBuilder b = new StringBuilder();
            for (int j = 1; j <= k; j++) {
                b.append(j > 1 ? " | " : "");
                b.append(Data.isVarTypeString(j) ? "\"" + Data.getStr(j, i) + "\"" : num(Data.getNum(j, i)));
            }
            say(b.toString());
        }
        return 0;
    }

    /** storeNum(var, obs, value) for each triple of arguments; prints the codes. */
    public static int store(String[] args) {
        StringBuilder b = new StringBuilder("rc");
        for (int a = 0; a + 2 < args.length; a += 3) {
            double x = args[a + 2].equals(".") ? Data.getMissingValue() : Double.parseDouble(args[a + 2]);
            b.append(' ').append(Data.storeNum(Integer.parseInt(args[a]), Long.parseLong(args[a + 1]), x));
        }
        say(b.toString());
        return 0;
    }

    /** storeStr(var, obs, text) for each triple of arguments; prints the codes. */
    public static int storestr(String[] args) {
        StringBuilder b = new StringBuilder("rc");
        for (int a = 0; a + 2 < args.length; a += 3) {
            b.append(' ').append(Data.storeStr(Integer.parseInt(args[a]), Long.parseLong(args[a + 1]), args[a + 2]));
        }
        say(b.toString());
        return 0;
    }

    /** The storage types and names of variables 0 to K + 1 and the best types of some values. */
    public static int types(String[] args) {
        for (int j = 0; j <= Data.getVarCount() + 1; j++) {
            say(j + ": type " + Data.getType(j) + " name '" + Data.getVarName(j) + "' format '" + Data.getVarFormat(j)
                    + "' str " + Data.isVarTypeStr(j) + " strL " + Data.isVarTypeStrL(j) + " width "
                    + Data.getStrVarWidth(j));
        }
        StringBuilder b = new StringBuilder("best");
        for (double x : new double[] {100, 101, 32740, 32741, 1.5, 2147483620.0, 2147483621.0}) {
            b.append(' ').append(Data.getBestType(x));
        }
        say(b.toString());
        return 0;
    }

    /** The varlist, if and in of the calling javacall. */
    public static int parsed(String[] args) {
        StringBuilder b = new StringBuilder();
        b.append("varlist ").append(Data.isVarlistSpecified()).append(" count ").append(Data.getParsedVarCount());
        b.append(" map");
        for (int i = 0; i <= 3; i++) {
            b.append(' ').append(Data.mapParsedVarIndex(i));
        }
        b.append(" in ").append(Data.getObsParsedIn1()).append('-').append(Data.getObsParsedIn2());
        b.append(" if");
        for (long i = 1; i <= Data.getObsTotal(); i++) {
            b.append(Data.isParsedIfTrue(i) ? " 1" : " 0");
        }
        say(b.toString());
        return 0;
    }

    /** Reserved strL values written piece by piece, and values as the Results show them. */
    public static int bytes(String[] args) {
        int l = Data.getVarIndex("l");
        say("allocate " + Data.allocateBytes(l, 3, 4, false) + " " + Data.getBytesSize(l, 3));
        byte[] abc = "xabcx".getBytes(java.nio.charset.StandardCharsets.UTF_8);
        say("write " + Data.storeBytes(l, 3, abc, 1, 3, 0) + " [" + Data.getStr(l, 3) + "] at end "
                + Data.storeBytes(l, 3, abc, 0, 1, 4));
        try {
            Data.storeBytes(l, 3, abc, 3, 5, 0);
            say("no exception");
        } catch (IndexOutOfBoundsException e) {
            say("IndexOutOfBoundsException, still [" + Data.getStr(l, 3) + "]");
        }
        say("binary " + Data.allocateBytes(l, 2, 3, true) + " " + Data.storeBytes(l, 2, new byte[] {9, 8, 7}, 0, 3, 1)
                + " " + Data.getBytesSize(l, 2));
        // A length no strL value can have is refused; the cell keeps its value.
        say("too long " + Data.allocateBytes(l, 2, 1L << 62, true) + " " + Data.getBytesSize(l, 2));
        byte[] got = new byte[5];
        say("read " + Data.getBytes(l, 2, got, 0, 5, 0) + " " + java.util.Arrays.toString(got));
        // A null array is Java's NullPointerException; the value stays.
        for (int k = 0; k < 3; k++) {
            try {
                int r = k == 0 ? Data.getBytes(l, 3, null, 0, 1, 0)
                        : k == 1 ? Data.storeBytes(l, 3, null, 0, 1, 0) : Data.storeBytes(l, 3, null, false);
                say("null array " + k + " gave " + r);
            } catch (NullPointerException e) {
                say("null array " + k + " NullPointerException, still [" + Data.getStr(l, 3) + "]");
            }
        }
        say("formatted [" + Data.getFormattedValue(1, 1, false) + "] [" + Data.getFormattedValue(1, 1, true) + "] ["
                + Data.getFormattedValue(4, 1, true) + "] " + Data.getFormattedValue(99, 1, true));
        return 0;
    }

    /** Adds variables, grows the dataset and drops one; prints the codes. */
    public static int vars(String[] args) {
        StringBuilder b = new StringBuilder("rc");
        b.append(' ').append(Data.addVarDouble("jd"));
        b.append(' ').append(Data.addVarByte("jb"));
        b.append(' ').append(Data.addVarStr("js", 5));
        b.append(' ').append(Data.addVarStrL("jl"));
        b.append(' ').append(Data.addVarStr("jw", 0));
        b.append(' ').append(Data.addVarInt("jd"));
        b.append(' ').append(Data.addVarInt("a b"));
        b.append(' ').append(Data.addVarInt("1x"));
        say(b.toString());
        long n = Data.getObsTotal();
        say("grow " + Data.setObsTotal(n + 1) + " shrink " + Data.setObsTotal(n) + " N=" + Data.getObsTotal());
        say("index " + Data.getVarIndex("jd") + " " + Data.getVarIndex("j") + " " + Data.getVarIndex("nosuch"));
        say("format " + Data.setVarFormat(1, "%9.2f") + " " + Data.setVarFormat(1, "%9s") + " "
                + Data.setVarFormat(0, "%9.2f") + " " + Data.getVarFormat(1));
        say("label " + Data.setVarLabel(1, "from Java") + " '" + Data.getVarLabel(1) + "' " + Data.setVarLabel(99, "x"));
        say("rename " + Data.renameVar(Data.getVarIndex("jb"), "jbyte") + " " + Data.getVarName(Data.getVarIndex("jbyte")));
        say("drop " + Data.dropVar(Data.getVarIndex("jd")) + " " + Data.dropVar(0) + " " + Data.dropVar(99));
        say("names " + Data.makeVarName("my var", false) + " " + Data.makeVarName("Big", true));
        say("real " + Data.getRealOfString("1.5e1") + " " + Data.getRealOfString("x") + " " + Data.getRealOfString("."));
        return 0;
    }

    /** A text with three- and four-byte UTF-8 characters through a str and a strL cell. */
    public static int utf(String[] args) {
        String t = args.length > 0 ? args[0] : "";
        int s = Data.getVarIndex("s");
        int l = Data.getVarIndex("l");
        say("rc " + Data.storeStr(s, 1, t) + " " + Data.storeStr(l, 1, t));
        say("same " + t.equals(Data.getStr(s, 1)) + " " + t.equals(Data.getStr(l, 1)));
        say("size " + Data.getBytesSize(l, 1) + " utf8 " + t.getBytes(java.nio.charset.StandardCharsets.UTF_8).length);
        byte[] b = new byte[4];
        long size = Data.getBytesSize(l, 1);
        say("tail " + Data.getBytes(l, 1, b, 0, 4, size - 1) + " " + b[0] + " past " + Data.getBytes(l, 1, b, 0, 4, size)
                + " numeric " + Data.getBytes(1, 1, b, 0, 4, 0));
        byte[] bin = new byte[] {1, 0, 2, (byte) 255};
        say("binary " + Data.storeBytes(l, 2, bin, true) + " " + Data.getBytesSize(l, 2) + " " + Data.getStr(l, 2));
        try {
            say("isbinary " + Data.isStrLBinary(l, 2) + " " + Data.isStrLBinary(l, 1));
            Data.isStrLBinary(1, 1);
        } catch (java.io.IOException e) {
            say("IOException");
        }
        return 0;
    }
}
