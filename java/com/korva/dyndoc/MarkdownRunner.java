package com.korva.dyndoc;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * Markdown to HTML through the system's cmark-gfm program, with raw HTML
 * passed through (dynamic documents mix HTML into their Markdown). The
 * HTML goes to a temporary file beside the output, which replaces the
 * output only when the conversion succeeded. Answers 0, or -2 a missing
 * input, -5 a failed conversion or write or an output that is no file, -6
 * an output that exists (a link too) when replace is 0.
 */
final class MarkdownRunner {
    private MarkdownRunner() {}

    static String program() {
        String path = System.getenv("PATH");
        if (path != null) {
            for (String dir : path.split(File.pathSeparator)) {
                File f = new File(dir, "cmark-gfm");
                if (f.canExecute()) return f.getPath();
            }
        }
        return "/usr/bin/cmark-gfm";
    }

    static int convert(String in, String out, int replace, String... extensions) {
        File src = new File(in);
        File dst = new File(out).getAbsoluteFile();
        if (!src.isFile()) return -2;
        // A symbolic link, dangling or not, is an output that exists, and is
        // replaced as a link; what is no file (a FIFO, a folder, a device,
        // or a link to one) is never replaced.
        java.nio.file.Path d = dst.toPath();
        if (Files.exists(d, LinkOption.NOFOLLOW_LINKS)) {
            if (replace == 0) return -6;
            if (Files.exists(d) && !Files.isRegularFile(d)) return -5;
        }
        // The program runs under a shell that writes its exit status last on
        // standard output: the status is read at the end of that stream, so
        // the call never depends on the child being waited for.
        List<String> cmd = new ArrayList<>();
        cmd.add("/bin/sh");
        cmd.add("-c");
        cmd.add("\"$0\" \"$@\" > \"$KORVA_HTML_OUT\" 2>/dev/null; printf '%s' \"$?\"");
        cmd.add(program());
        cmd.add("--unsafe");
        for (String e : extensions) {
            cmd.add("-e");
            cmd.add(e);
        }
        cmd.add(src.getPath());
        File tmp = null;
        try {
            tmp = File.createTempFile(".korva-html", ".part", dst.getParentFile());
            ProcessBuilder b = new ProcessBuilder(cmd).redirectError(ProcessBuilder.Redirect.DISCARD)
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")));
            b.environment().put("KORVA_HTML_OUT", tmp.getPath());
            Process p = b.start();
            String status;
            try (java.io.InputStream st = p.getInputStream()) {
                status = new String(st.readAllBytes(), java.nio.charset.StandardCharsets.US_ASCII).trim();
            }
            p.waitFor(1, TimeUnit.SECONDS);
            if (!status.equals("0")) return -5;
            Files.move(tmp.toPath(), dst.toPath(), StandardCopyOption.REPLACE_EXISTING);
            tmp = null;
            return 0;
        } catch (Exception e) {
            return -5;
        } finally {
            if (tmp != null) tmp.delete();
        }
    }
}
