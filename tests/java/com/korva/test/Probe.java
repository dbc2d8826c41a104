package com.korva.test;

import com.korva.kfi.KFIToolkit;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.Map;
import java.util.TreeMap;

/**
 * javacall target that makes the toolkit calls its arguments spell, one
 * call an argument, and prints each result: "Class.method a b c" calls
 * com.korva.kfi.Class.method with the overload of that many parameters
 * ("util.Preference.getSavedPref ..." reaches a class below that package,
 * "com.korva.Resource.getResource ..." one named in full).
 *
 * Arguments by parameter type: int and long are decimal numbers or a
 * static int field of the class (TYPE_GLOBAL); a double is a number, "."
 * or ".a" to ".z", "nan", "inf" or "-inf"; a String is "null", "''" for
 * the empty text, "rep(t,n)" anywhere for t n times, or a text in which "\s" is a
 * blank and "\\uXXXX" a UTF-16 unit (a lone surrogate cannot be
 * converted); a byte[] is "null", "hex:..." or "bytes:TEXT" (its UTF-8); a
 * String[] is "null" or "list:" and its texts split at "|" ("list:" alone
 * the empty array, an element "null" a null element). Arrays that come
 * back are printed element by element.
 * "loop:N Class.method ..." makes the call N times, with "#" in a text
 * replaced by the round (0 to N - 1), and prints how often each result
 * came. A byte array passed to a method whose name begins with "get" is
 * printed after the call. run prints each call and its result on a line,
 * values the results alone on one line.
 */
public final class Probe {
    private Probe() {
    }

    private static void say(String s) {
        KFIToolkit.display(s + "\n");
    }

    public static int run(String[] args) {
        for (String a : args) {
            say(a + " -> " + call(a));
        }
        return 0;
    }

    /** The same calls, their results only, on one line. */
    public static int values(String[] args) {
        StringBuilder b = new StringBuilder();
        for (String a : args) {
            b.append(b.length() > 0 ? " " : "").append(call(a));
        }
        say(b.toString());
        return 0;
    }

    /**
     * The same calls, each text result by its length and its last two
     * UTF-16 units (to see how a long text ends).
     */
    public static int tails(String[] args) {
        for (String a : args) {
            Object r = result(a);
            String shown;
            if (r instanceof String) {
                String t = (String) r;
                StringBuilder b = new StringBuilder().append(t.length()).append(" chars, ends");
                for (int k = Math.max(0, t.length() - 2); k < t.length(); k++) {
                    b.append(String.format(" %04x", (int) t.charAt(k)));
                }
                shown = b.toString();
            } else {
                shown = show(r);
            }
            say(a + " -> " + shown);
        }
        return 0;
    }

    /** The result of one call, or the text of what it threw. */
    private static Object result(String line) {
        String[] tok = line.trim().split(" +");
        int dot = tok[0].lastIndexOf('.');
        String owner = tok[0].substring(0, dot);
        try {
            Class<?> cls = Class.forName(owner.startsWith("com.") ? owner : "com.korva.kfi." + owner);
            for (Method m : cls.getMethods()) {
                if (m.getName().equals(tok[0].substring(dot + 1)) && m.getParameterCount() == tok.length - 1) {
                    Class<?>[] pt = m.getParameterTypes();
                    Object[] v = new Object[pt.length];
                    for (int k = 0; k < pt.length; k++) {
                        v[k] = value(cls, pt[k], tok[k + 1]);
                    }
                    return m.invoke(null, v);
                }
            }
            return "no method";
        } catch (ReflectiveOperationException e) {
            return "threw " + e;
        }
    }

    private static String call(String line) {
        int times = 1;
        boolean loop = false;
        if (line.startsWith("loop:")) {
            int sp = line.indexOf(' ');
            times = Integer.parseInt(line.substring(5, sp));
            line = line.substring(sp + 1);
            loop = true;
        }
        String[] tok = line.trim().split(" +");
        int dot = tok[0].lastIndexOf('.');
        String owner = tok[0].substring(0, dot);
        Class<?> cls;
        try {
            cls = Class.forName(owner.startsWith("com.") ? owner : "com.korva.kfi." + owner);
        } catch (ClassNotFoundException e) {
            return "no class";
        }
        String name = tok[0].substring(dot + 1);
        Method m = null;
        for (Method c : cls.getMethods()) {
            if (c.getName().equals(name) && c.getParameterCount() == tok.length - 1) {
                m = c;
            }
        }
        if (m == null) {
            return "no method";
        }
        Map<String, Integer> seen = new TreeMap<>();
        String last = "";
        for (int round = 0; round < times; round++) {
            Class<?>[] pt = m.getParameterTypes();
            Object[] v = new Object[pt.length];
            for (int k = 0; k < pt.length; k++) {
                String t = loop ? tok[k + 1].replace("#", Integer.toString(round)) : tok[k + 1];
                v[k] = value(cls, pt[k], t);
            }
            StringBuilder out = new StringBuilder();
            try {
                out.append(show(m.invoke(null, v)));
            } catch (InvocationTargetException e) {
                out.append("threw ").append(e.getCause().getClass().getName());
            } catch (IllegalAccessException e) {
                out.append("no access");
            }
            if (name.startsWith("get")) {
                for (Object o : v) {
                    if (o instanceof byte[]) {
                        out.append(" array ").append(hex((byte[]) o));
                    }
                }
            }
            last = out.toString();
            seen.merge(last, 1, Integer::sum);
        }
        if (!loop) {
            return last;
        }
        StringBuilder b = new StringBuilder();
        for (Map.Entry<String, Integer> e : seen.entrySet()) {
            b.append(b.length() > 0 ? ", " : "").append(e.getKey()).append(" x").append(e.getValue());
        }
        return b + " (last " + last + ")";
    }

    private static Object value(Class<?> cls, Class<?> type, String t) {
        if (type == int.class || type == long.class) {
            long x;
            if (t.matches("[A-Z_]+")) {
                try {
                    x = cls.getField(t).getInt(null);
                } catch (ReflectiveOperationException e) {
                    throw new IllegalArgumentException(t);
                }
            } else {
                x = Long.parseLong(t);
            }
            return type == int.class ? (Object) (int) x : (Object) x;
        }
        if (type == double.class) {
            return number(t);
        }
        if (type == boolean.class) {
            return Boolean.parseBoolean(t);
        }
        if (type == byte[].class) {
            if (t.equals("null")) {
                return null;
            }
            if (t.startsWith("hex:")) {
                String h = t.substring(4);
                byte[] b = new byte[h.length() / 2];
                for (int k = 0; k < b.length; k++) {
                    b[k] = (byte) Integer.parseInt(h.substring(2 * k, 2 * k + 2), 16);
                }
                return b;
            }
            return text(t.substring(6)).getBytes(StandardCharsets.UTF_8);
        }
        if (type == String[].class) {
            if (t.equals("null")) {
                return null;
            }
            String[] parts = t.substring(5).split("\\|", -1);
            if (t.length() == 5) {
                return new String[0];
            }
            String[] a = new String[parts.length];
            for (int k = 0; k < parts.length; k++) {
                a[k] = parts[k].equals("null") ? null : text(parts[k]);
            }
            return a;
        }
        return t.equals("null") ? null : text(t);
    }

    static double number(String t) {
        if (t.equals(".")) {
            return Double.longBitsToDouble(0x7fe0000000000000L);
        }
        if (t.matches("\\.[a-z]")) {
            return Double.longBitsToDouble(0x7fe0000000000000L + ((long) (t.charAt(1) - 'a' + 1) << 40));
        }
        switch (t) {
        case "nan": return Double.NaN;
        case "inf": return Double.POSITIVE_INFINITY;
        case "-inf": return Double.NEGATIVE_INFINITY;
        default: return Double.parseDouble(t);
        }
    }

    private static String text(String t) {
        if (t.equals("''")) {
            return "";
        }
        java.util.regex.Matcher r = java.util.regex.Pattern.compile("rep\\(([^,()]*),(\\d+)\\)").matcher(t);
        if (r.find()) {
            return text(t.substring(0, r.start())) + text(r.group(1)).repeat(Integer.parseInt(r.group(2)))
                    + text(t.substring(r.end()));
        }
        StringBuilder b = new StringBuilder();
        for (int k = 0; k < t.length(); k++) {
            char c = t.charAt(k);
            if (c == '\\' && k + 1 < t.length() && t.charAt(k + 1) == 's') {
                b.append(' ');
                k++;
            } else if (c == '\\' && k + 5 < t.length() && t.charAt(k + 1) == 'u') {
                b.append((char) Integer.parseInt(t.substring(k + 2, k + 6), 16));
                k += 5;
            } else {
                b.append(c);
            }
        }
        return b.toString();
    }

    private static String show(Object r) {
        if (r == null) {
            return "null";
        }
        if (r instanceof Double) {
            double x = (Double) r;
            long bits = Double.doubleToRawLongBits(x);
            long k = (bits - 0x7fe0000000000000L) >> 40;
            if (bits == 0x7fe0000000000000L) {
                return ".";
            }
            if (k >= 1 && k <= 26 && (bits & 0xffffffffffL) == 0) {
                return "." + (char) ('a' + k - 1);
            }
            if (x > 8.98846567431158e307 || Double.isNaN(x)) {
                return "missing(" + Long.toHexString(bits) + ")";
            }
            return Double.toString(x);
        }
        if (r instanceof String) {
            String s = (String) r;
            StringBuilder b = new StringBuilder("[");
            if (s.length() > 40) {
                b.append(s, 0, 12).append("...(").append(s.length()).append(" chars)");
            } else {
                for (char c : s.toCharArray()) {
                    b.append(c < 0x20 ? String.format("\\u%04x", (int) c) : String.valueOf(c));
                }
            }
            return b.append("]").toString();
        }
        if (r instanceof double[]) {
            StringBuilder b = new StringBuilder("{");
            for (double x : (double[]) r) {
                b.append(b.length() > 1 ? ", " : "").append(show(x));
            }
            return b.append("}").toString();
        }
        if (r instanceof int[]) {
            StringBuilder b = new StringBuilder("{");
            for (int x : (int[]) r) {
                b.append(b.length() > 1 ? ", " : "").append(x);
            }
            return b.append("}").toString();
        }
        if (r instanceof Object[]) {
            StringBuilder b = new StringBuilder("{");
            for (Object x : (Object[]) r) {
                b.append(b.length() > 1 ? ", " : "").append(show(x));
            }
            return b.append("}").toString();
        }
        return r.toString();
    }

    private static String hex(byte[] b) {
        StringBuilder s = new StringBuilder();
        for (byte x : b) {
            s.append(String.format("%02x", x & 0xff));
        }
        return s.toString();
    }
}
