package com.korva;

import java.io.File;
import java.io.UnsupportedEncodingException;
import java.net.URLDecoder;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * Path operations that the kernel hands to Java: relative and resolved
 * paths, URL encoding and decoding, unique file names and file URIs. Every
 * method answers a text, or null when the operation fails (a path that
 * cannot be formed, an unknown character set).
 */
public final class PathUtility {
    private PathUtility() {}

    // The process's current folder (it follows the kernel's cd, which the
    // virtual machine's user.dir does not).
    static Path currentDir() {
        try {
            return Paths.get("/proc/self/cwd").toRealPath();
        } catch (Exception e) {
            return Paths.get(System.getProperty("user.dir"));
        }
    }

    public static Path absolute(String p) {
        Path x = Paths.get(p);
        return x.isAbsolute() ? x : currentDir().resolve(x);
    }

    /**
     * The path of target relative to base, with sep between its parts.
     * baseIsDir not 0: base is a folder, else a file whose folder counts;
     * normalize not 0: "." and ".." parts are resolved first. The empty
     * text when target is base itself.
     */
    public static String findRelativePath(String base, String target, String sep, int baseIsDir, int normalize) {
        try {
            Path b = absolute(base.isEmpty() ? "." : base);
            Path t = absolute(target);
            if (baseIsDir == 0 && b.getParent() != null) b = b.getParent();
            if (normalize != 0) {
                b = b.normalize();
                t = t.normalize();
            }
            Path r = b.relativize(t);
            String s = r.toString();
            return sep.isEmpty() || sep.equals(File.separator) ? s : s.replace(File.separator, sep);
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    /** text URL-encoded in charset; spaces as "%20" when asPercent is not 0, else "+". */
    public static String urlencode(String text, String charset, int asPercent) {
        try {
            String s = URLEncoder.encode(text, charset.isEmpty() ? "UTF-8" : charset);
            return asPercent != 0 ? s.replace("+", "%20") : s;
        } catch (UnsupportedEncodingException | IllegalArgumentException e) {
            return null;
        }
    }

    public static String urldecode(String text, String charset) {
        try {
            return URLDecoder.decode(text, charset.isEmpty() ? "UTF-8" : charset);
        } catch (UnsupportedEncodingException | IllegalArgumentException e) {
            return null;
        }
    }

    /** name resolved against the folder base (an absolute name stays as it is). */
    public static String resolvePath(String base, String name) {
        try {
            return Paths.get(base).resolve(name).normalize().toString();
        } catch (InvalidPathException e) {
            return null;
        }
    }

    /**
     * other resolved beside path: inside it when path is a folder (it
     * exists as one or ends in "/"), else inside the folder that holds
     * it; other alone when path is empty or other is absolute, the folder
     * itself when other is empty.
     */
    public static String resolveSiblingPath(String path, String other) {
        try {
            if (path.isEmpty()) return Paths.get(other).toString();
            Path p = Paths.get(path);
            boolean folder = path.endsWith("/") || Files.isDirectory(absolute(path));
            Path base = folder ? p : p.getParent();
            if (base == null) return Paths.get(other).toString();
            return base.resolve(other).toString();
        } catch (InvalidPathException e) {
            return null;
        }
    }

    /**
     * A file name in folder dir (empty: the current folder) made from name
     * and extension ext that names no existing file: name.ext, else name1.ext,
     * name2.ext and so on.
     */
    public static String getUniqueFileName(String dir, String name, String ext) {
        try {
            Path d = Paths.get(dir);
            String dot = ext.isEmpty() ? "" : "." + ext;
            for (long k = 0; k < 1000000; k++) {
                Path p = d.resolve(name + (k == 0 ? "" : Long.toString(k)) + dot);
                if (!Files.exists(p)) return p.toString();
            }
            return null;
        } catch (InvalidPathException e) {
            return null;
        }
    }

    /**
     * "file://" and the absolute path (a relative one taken from the current
     * folder), every byte of its UTF-8 form outside A-Z, a-z, 0-9, "-", ".",
     * "_", "~" and "/" written as "%" and two upper-case hex digits.
     */
    public static String getURI(String path) {
        String full = path.startsWith("/") ? path : currentDir().toString() + (currentDir().toString().endsWith("/") ? "" : "/") + path;
        StringBuilder b = new StringBuilder("file://");
        for (byte x : full.getBytes(StandardCharsets.UTF_8)) {
            int c = x & 0xFF;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                    || c == '_' || c == '~' || c == '/') b.append((char) c);
            else b.append('%').append("0123456789ABCDEF".charAt(c >> 4)).append("0123456789ABCDEF".charAt(c & 15));
        }
        return b.toString();
    }
}
