package com.korva.projmanager;

import java.io.File;
import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;

import javax.xml.parsers.DocumentBuilder;
import javax.xml.XMLConstants;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.parsers.SAXParserFactory;
import javax.xml.transform.OutputKeys;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;

import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.xml.sax.Attributes;
import org.xml.sax.SAXException;
import org.xml.sax.SAXParseException;
import org.xml.sax.helpers.DefaultHandler;

import com.korva.kfi.KFIToolkit;

/**
 * Projects of the project manager: each open project is a tree of nodes
 * (the project itself at the root, groups, and files) kept in a handle
 * slot and stored in an XML project file of its own:
 *
 * <pre>
 * &lt;korvaproject version="1" name="..."&gt;
 *   &lt;group name="..." collapsed="0"&gt;
 *     &lt;file name="..." path="..." relative="1"/&gt;
 *   &lt;/group&gt;
 *   &lt;group name="..." collapsed="0" path="/a/folder" relative="0"&gt;...&lt;/group&gt;
 * &lt;/korvaproject&gt;
 * </pre>
 *
 * A group with a path is a folder group: a group that also names a folder
 * (made by adding a folder with its files).
 *
 * Nodes are addressed by rows: the place of a node in the list of the
 * nodes shown, the project row 0, in depth-first order, where a collapsed
 * group hides everything below it and the current filter hides the nodes
 * whose names do not match (a group stays while anything below it
 * matches). An index path lists the child indexes (from 0) from the root
 * to a node. Node kinds: 0 a file, 1 a group, 2 the project, 3 a folder
 * group. Groups nest at most MAX_GROUP_DEPTH levels below the project, in
 * a file that is read and in every edit. Every int method answers 0 or
 * more on success (a row where it makes one) and a negative code on
 * failure: -1 no such project, -2 not
 * found or not applicable, -4 no such row, -5 file error, -6 the file
 * exists, -7 no free slot, -8 bad argument, -17000 the file is already in
 * the group, -17001 done, but the node is hidden by the current filter.
 */
public final class Projects {
    static final int E_PROJECT = -1, E_NOTFOUND = -2, E_NODE = -4, E_FILE = -5, E_EXISTS = -6, E_SLOTS = -7,
            E_ARG = -8, E_IN_GROUP = -17000, E_HIDDEN = -17001;
    private static final int MAX_PROJECTS = 100;
    /** Levels of groups below the project: far more than a project made by hand or from folders has. */
    static final int MAX_GROUP_DEPTH = 256;
    /** The largest project file read: some hundred thousand files' entries. */
    static final long MAX_FILE_BYTES = 64L << 20;
    static final int FILE = 0, GROUP = 1, PROJECT = 2, PATH_GROUP = 3;

    static final class ProjNode {
        int type;
        String name;
        String path = "";
        boolean relative;
        boolean collapsed;
        ProjNode parent;
        final List<ProjNode> children = new ArrayList<>();
    }

    /** The filter of a project: words matched against node names. */
    static final class Filter {
        String[] words;
        boolean ignoreCase;
        boolean matchAny;
        int mode;   // 0 contains, 1 starts with, 2 ends with, 3 whole words
    }

    static final class Project {
        String file;   // absolute
        ProjNode root;
        boolean dirty;
        boolean fresh; // made here and never saved
        Filter filter;
        String tempPath = "";
        // The rows and the nodes the filter keeps, made again after a change.
        List<ProjNode> rows;
        Map<ProjNode, Boolean> shown;
    }

    private static final Project[] projects = new Project[MAX_PROJECTS];

    private Projects() {}

    private static Project get(int h) {
        return h >= 0 && h < MAX_PROJECTS ? projects[h] : null;
    }

    private static int store(Project p) {
        for (int i = 0; i < MAX_PROJECTS; i++) {
            if (projects[i] == null) {
                projects[i] = p;
                return i;
            }
        }
        return E_SLOTS;
    }

    // Matching ---------------------------------------------------------------

    private static Filter makeFilter(String text, int ignoreCase, int matchAny, int mode) {
        if (text == null) return null;
        String t = text.trim();
        if (t.isEmpty()) return null;
        Filter f = new Filter();
        f.words = t.split("\\s+");
        f.ignoreCase = ignoreCase != 0;
        f.matchAny = matchAny != 0;
        f.mode = mode;
        return f;
    }

    private static boolean wordMatches(String name, String word, Filter f) {
        if (f.ignoreCase) {
            name = name.toLowerCase(Locale.ROOT);
            word = word.toLowerCase(Locale.ROOT);
        }
        switch (f.mode) {
            case 1: return name.startsWith(word);
            case 2: return name.endsWith(word);
            case 3:
                for (String token : name.split("[^\\p{L}\\p{N}_]+"))
                    if (token.equals(word)) return true;
                return false;
            default: return name.contains(word);
        }
    }

    private static boolean matches(Filter f, String name) {
        if (f == null) return true;
        for (String w : f.words) {
            boolean m = wordMatches(name, w, f);
            if (f.matchAny && m) return true;
            if (!f.matchAny && !m) return false;
        }
        return !f.matchAny;
    }

    // Rows ---------------------------------------------------------------------

    private static boolean mark(Project p, ProjNode n) {
        boolean any = false;
        for (ProjNode c : n.children) any |= mark(p, c);
        boolean keep = n.type == PROJECT || any || matches(p.filter, n.name);
        if (keep) p.shown.put(n, Boolean.TRUE);
        return keep;
    }

    private static void addRows(Project p, ProjNode n, List<ProjNode> out) {
        out.add(n);
        if (n.collapsed) return;
        for (ProjNode c : n.children) if (p.shown.containsKey(c)) addRows(p, c, out);
    }

    private static List<ProjNode> rows(Project p) {
        if (p.rows == null) {
            p.shown = new IdentityHashMap<>();
            mark(p, p.root);
            p.rows = new ArrayList<>();
            addRows(p, p.root, p.rows);
        }
        return p.rows;
    }

    private static void changed(Project p, boolean dirty) {
        p.rows = null;
        if (dirty) p.dirty = true;
    }

    private static ProjNode node(int h, int i) {
        Project p = get(h);
        if (p == null) return null;
        List<ProjNode> r = rows(p);
        return i >= 0 && i < r.size() ? r.get(i) : null;
    }

    /** The row of n after a change: E_HIDDEN when the filter or a collapsed group hides it. */
    private static int rowOf(Project p, ProjNode n) {
        changed(p, false);
        int r = indexOf(rows(p), n);
        return r >= 0 ? r : E_HIDDEN;
    }

    private static int indexOf(List<ProjNode> list, ProjNode n) {
        for (int i = 0; i < list.size(); i++) if (list.get(i) == n) return i;
        return -1;
    }

    private static void expandTo(ProjNode n) {
        for (ProjNode a = n.parent; a != null; a = a.parent) a.collapsed = false;
    }

    private static List<ProjNode> shownChildren(Project p, ProjNode n) {
        rows(p);
        List<ProjNode> out = new ArrayList<>();
        for (ProjNode c : n.children) if (p.shown.containsKey(c)) out.add(c);
        return out;
    }

    // Paths --------------------------------------------------------------------

    private static Path folderOf(Project p) {
        Path f = Paths.get(p.file).getParent();
        return f != null ? f : Paths.get("/");
    }

    private static Path absolute(Project p, String path) {
        Path f = Paths.get(path);
        return (f.isAbsolute() ? f : folderOf(p).resolve(f)).normalize();
    }

    private static Path nodeAbsolute(Project p, ProjNode n) {
        if (n.type == PROJECT) return Paths.get(p.file);
        if (n.path.isEmpty()) return null;
        return n.relative ? absolute(p, n.path) : Paths.get(n.path).normalize();
    }

    private static void setPath(Project p, ProjNode n, Path abs, boolean relative) {
        Path folder = folderOf(p);
        n.relative = false;
        n.path = abs.toString();
        if (relative && abs.getRoot() != null && abs.getRoot().equals(folder.getRoot())) {
            n.relative = true;
            n.path = folder.relativize(abs).toString();
            if (n.path.isEmpty()) n.path = ".";
        }
    }

    /** The text after the last dot of a name; empty without one or when its only dot comes first. */
    private static String extension(String name) {
        int dot = name.lastIndexOf('.');
        return dot > 0 ? name.substring(dot + 1) : "";
    }

    /** A node's name: not empty nor only blanks, not "." or "..", no slash and no control character (line end, tab). */
    private static boolean validName(String name) {
        if (name == null || name.isBlank() || name.equals(".") || name.equals("..") || name.indexOf('/') >= 0)
            return false;
        for (int k = 0; k < name.length(); ++k)
            if (Character.isISOControl(name.charAt(k))) return false;
        return true;
    }

    // XML ----------------------------------------------------------------------

    private static DocumentBuilder builder() throws Exception {
        DocumentBuilderFactory f = DocumentBuilderFactory.newInstance();
        f.setExpandEntityReferences(false);
        f.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
        return f.newDocumentBuilder();
    }

    private static void toXml(Document d, Element e, ProjNode n) {
        for (ProjNode c : n.children) {
            boolean group = c.type == GROUP || c.type == PATH_GROUP;
            Element x = d.createElement(group ? "group" : "file");
            x.setAttribute("name", c.name);
            if (group) {
                x.setAttribute("collapsed", c.collapsed ? "1" : "0");
                if (c.type == PATH_GROUP) {
                    x.setAttribute("path", c.path);
                    x.setAttribute("relative", c.relative ? "1" : "0");
                }
                toXml(d, x, c);
            } else {
                x.setAttribute("path", c.path);
                x.setAttribute("relative", c.relative ? "1" : "0");
            }
            e.appendChild(x);
        }
    }

    /** A project file that cannot be read; its message says why. */
    static final class Unreadable extends SAXException {
        private static final long serialVersionUID = 1L;

        Unreadable(String why) {
            super(why);
        }
    }

    /** The bytes of a file, refused beyond MAX_FILE_BYTES (a file that grows while it is read included). */
    private static final class Bounded extends FilterInputStream {
        private long left = MAX_FILE_BYTES;

        Bounded(InputStream in) {
            super(in);
        }

        private int count(int n) throws IOException {
            if (n > 0 && (left -= n) < 0) throw new IOException(TOO_LARGE);
            return n;
        }

        @Override
        public int read() throws IOException {
            int c = super.read();
            count(c < 0 ? 0 : 1);
            return c;
        }

        @Override
        public int read(byte[] b, int off, int len) throws IOException {
            return count(super.read(b, off, len));
        }
    }

    private static final String TOO_LARGE = "larger than " + (MAX_FILE_BYTES >> 20) + " MB";

    /**
     * Builds the tree of a project file as the parser reads it, without a
     * document in memory and without recursion: the root element must be
     * korvaproject; group and file elements become nodes; other elements
     * are skipped with everything in them, as is what a file element
     * holds. An element nested deeper than a file in the deepest group
     * allowed ends the reading. Parse errors end it too, and nothing is
     * printed by the parser itself.
     */
    private static final class Reader extends DefaultHandler {
        final ProjNode root = new ProjNode();
        // The node of each open element; null for one that is skipped.
        private final List<ProjNode> open = new ArrayList<>();

        Reader() {
            root.type = PROJECT;
        }

        @Override
        public void startElement(String uri, String local, String tag, Attributes a) throws SAXException {
            // The root is at depth 1, a group at level L at depth L + 1.
            int depth = open.size() + 1;
            if (depth > MAX_GROUP_DEPTH + 2 || (depth == MAX_GROUP_DEPTH + 2 && tag.equals("group")))
                throw new Unreadable("groups nested more than " + MAX_GROUP_DEPTH + " levels deep");
            if (depth == 1) {
                if (!tag.equals("korvaproject")) throw new Unreadable("not a project file");
                root.name = text(a, "name");
                open.add(root);
                return;
            }
            ProjNode parent = open.get(open.size() - 1);
            ProjNode c = null;
            if (parent != null && parent.type != FILE && (tag.equals("group") || tag.equals("file"))) {
                c = new ProjNode();
                c.name = text(a, "name");
                c.parent = parent;
                c.type = tag.equals("file") ? FILE : GROUP;
                c.path = text(a, "path");
                c.relative = "1".equals(a.getValue("relative"));
                if (c.type == GROUP) {
                    c.collapsed = "1".equals(a.getValue("collapsed"));
                    if (c.path.isEmpty()) c.relative = false;
                    else c.type = PATH_GROUP;
                }
                parent.children.add(c);
            }
            open.add(c);
        }

        @Override
        public void endElement(String uri, String local, String tag) {
            open.remove(open.size() - 1);
        }

        private static String text(Attributes a, String name) {
            String v = a.getValue(name);
            return v == null ? "" : v;
        }
    }

    /** The tree of project file f, or Unreadable with the reason; IOException when it cannot be opened. */
    private static ProjNode read(File f) throws IOException, SAXException {
        if (f.exists() && !f.isFile()) throw new Unreadable("not a regular file");
        if (f.length() > MAX_FILE_BYTES) throw new Unreadable(TOO_LARGE);
        Reader r = new Reader();
        // A file that cannot be opened fails as before, without a word;
        // what goes wrong once it is read (bytes of no encoding, a read
        // error, the size bound) is said.
        InputStream opened = new Bounded(Files.newInputStream(f.toPath()));
        try (InputStream in = opened) {
            SAXParserFactory factory = SAXParserFactory.newDefaultInstance();
            factory.setNamespaceAware(false);
            factory.setValidating(false);
            factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
            factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
            factory.setFeature("http://xml.org/sax/features/external-general-entities", false);
            factory.setFeature("http://xml.org/sax/features/external-parameter-entities", false);
            javax.xml.parsers.SAXParser parser = factory.newSAXParser();
            // The depth is bounded by the reader, on every release: some set
            // a bound of their own (100 levels) that a project may pass.
            parser.setProperty("jdk.xml.maxElementDepth", "0");
            parser.parse(in, r);
        } catch (javax.xml.parsers.ParserConfigurationException e) {
            throw new SAXException(e);
        } catch (Unreadable e) {
            throw e;
        } catch (SAXParseException e) {
            throw new Unreadable("line " + e.getLineNumber() + ", column " + e.getColumnNumber() + ": "
                    + e.getMessage());
        } catch (SAXException e) {
            // The parser's own failures without a place (a DOCTYPE within
            // the content ends it with "Scanner State 24 not Recognized").
            String why = e.getMessage() == null ? "" : e.getMessage().trim();
            throw new Unreadable(why.isEmpty() ? "not well-formed XML" : "not well-formed XML (" + why + ")");
        } catch (IOException e) {
            String why = e.getMessage();
            if (why == null || why.isEmpty()) why = e.getClass().getSimpleName();
            // The parser's refusal of an encoding names only the encoding.
            if (e instanceof java.io.UnsupportedEncodingException) why = "encoding " + why + " not supported";
            throw new Unreadable(why);
        }
        return r.root;
    }

    /**
     * Says in the Results, on one line, why project file path could not be
     * read: braces are shown as they are, control characters (which the
     * parser's words may quote from the file) as blanks, and a reason past
     * 400 characters is cut.
     */
    private static void unreadable(String path, String why) {
        if (why.length() > 400) why = why.substring(0, 400) + "...";
        StringBuilder kmcl = new StringBuilder();
        for (char c : ("project file " + path + " could not be read: " + why).toCharArray())
            kmcl.append(c == '{' ? "{c -(}" : c == '}' ? "{c )-}"
                    : Character.isISOControl(c) ? " " : String.valueOf(c));
        try {
            KFIToolkit.error(kmcl.append('\n').toString());
        } catch (UnsatisfiedLinkError e) {
            // without the kernel's natives there is no Results window to say it in
        }
    }

    // Writes through a temporary file renamed into place.
    private static int write(Project p, String file) {
        try {
            Document d = builder().newDocument();
            Element e = d.createElement("korvaproject");
            e.setAttribute("version", "1");
            e.setAttribute("name", p.root.name);
            d.appendChild(e);
            toXml(d, e, p.root);
            Transformer t = TransformerFactory.newInstance().newTransformer();
            t.setOutputProperty(OutputKeys.ENCODING, "UTF-8");
            t.setOutputProperty(OutputKeys.INDENT, "yes");
            Path target = com.korva.PathUtility.absolute(file);
            Path tmp = siblingFor(target);
            try {
                t.transform(new DOMSource(d), new StreamResult(tmp.toFile()));
                Files.move(tmp, target, StandardCopyOption.REPLACE_EXISTING);
            } finally {
                Files.deleteIfExists(tmp);
            }
            return 0;
        } catch (Exception ex) {
            return E_FILE;
        }
    }

    // A new file beside the target for its replacement. Made as any file a
    // command writes (the mode the user's umask leaves, where a temporary
    // file would be private); a project written before keeps its own mode.
    private static Path siblingFor(Path target) throws IOException {
        Path dir = target.getParent();
        for (int i = 0;; i++) {
            Path tmp = dir.resolve(".korvaproj" + Long.toHexString(System.nanoTime()) + "-" + i + ".tmp");
            try {
                Files.createFile(tmp);
            } catch (FileAlreadyExistsException e) {
                if (i >= 100) throw e;
                continue;
            }
            try {
                if (Files.exists(target))
                    Files.setPosixFilePermissions(tmp, Files.getPosixFilePermissions(target));
            } catch (UnsupportedOperationException | IOException e) {
                // A file system without these modes keeps the new file's.
            }
            return tmp;
        }
    }

    // Projects -----------------------------------------------------------------

    private static String baseName(Path file) {
        Path b = file.getFileName();
        if (b == null) return "";
        String name = b.toString();
        int dot = name.lastIndexOf('.');
        return dot > 0 ? name.substring(0, dot) : name;
    }

    /**
     * A new project name (empty: the file's name without its extension) in
     * file path, written at once; replace not 0 lets it overwrite a file.
     */
    public static int newProject(String name, String path, int replace) {
        if (path == null || path.isEmpty()) return E_ARG;
        Path abs = com.korva.PathUtility.absolute(path).normalize();
        if (replace == 0 && abs.toFile().exists()) return E_EXISTS;
        Project p = new Project();
        p.file = abs.toString();
        p.root = new ProjNode();
        p.root.type = PROJECT;
        p.root.name = name == null || name.isEmpty() ? baseName(abs) : name;
        if (p.root.name.isEmpty()) return E_ARG;
        int rc = write(p, p.file);
        if (rc < 0) return rc;
        p.fresh = true;
        return store(p);
    }

    /**
     * A new project in file (resolved against folder when it is relative),
     * named after the file without its extension, written at once; replace
     * not 0 lets it overwrite a file. The project's handle or a negative code.
     */
    public static int newProject2(String file, String folder, int replace) {
        if (file == null || file.isEmpty()) return E_ARG;
        Path p = Paths.get(file);
        if (!p.isAbsolute() && folder != null && !folder.isEmpty()) p = Paths.get(folder).resolve(p);
        return newProject("", p.toString(), replace);
    }

    /** The project of file path; reuse not 0 answers the handle of the file when it is open already. */
    public static int openProject(String path, int reuse) {
        try {
            if (path == null || path.isEmpty()) return E_ARG;
            File f = com.korva.PathUtility.absolute(path).toFile();
            String abs = f.getCanonicalPath();
            if (reuse != 0) {
                for (int i = 0; i < MAX_PROJECTS; i++)
                    if (projects[i] != null && new File(projects[i].file).getCanonicalPath().equals(abs)) return i;
            }
            Project p = new Project();
            p.file = f.toPath().normalize().toString();
            p.root = read(f);
            if (p.root.name.isEmpty()) p.root.name = baseName(f.toPath());
            return store(p);
        } catch (Unreadable ex) {
            unreadable(path, ex.getMessage());
            return E_FILE;
        } catch (OutOfMemoryError ex) {
            // The tree read so far is garbage again once this is reached.
            unreadable(path, "too large for the Java heap (set java_heapmax)");
            return E_FILE;
        } catch (Exception ex) {
            return E_FILE;
        }
    }

    /** openProject of path, which is taken from folder when it is relative. */
    public static int openProject2(String path, String folder, int reuse) {
        if (path == null || path.isEmpty()) return E_ARG;
        Path p = Paths.get(path);
        if (!p.isAbsolute() && folder != null && !folder.isEmpty()) p = Paths.get(folder).resolve(p);
        return openProject(p.toString(), reuse);
    }

    /** The full path of project h's file; null for no project. */
    public static String getProjectPath(int h) {
        Project p = get(h);
        return p == null ? null : p.file;
    }

    /** Saves project h into path (empty: its own file, which path then becomes). */
    public static int saveProject(int h, String path) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        String file = path == null || path.isEmpty() ? p.file
                : com.korva.PathUtility.absolute(path).normalize().toString();
        int rc = write(p, file);
        if (rc == 0) {
            p.file = file;
            p.dirty = false;
            p.fresh = false;
        }
        return rc;
    }

    public static int closeProject(int h) {
        if (get(h) == null) return E_PROJECT;
        projects[h] = null;
        return 0;
    }

    public static int isInUse(int h) {
        return get(h) != null ? 1 : 0;
    }

    public static int isDirty(int h) {
        Project p = get(h);
        return p == null ? E_PROJECT : p.dirty ? 1 : 0;
    }

    public static int isNew(int h) {
        Project p = get(h);
        return p == null ? E_PROJECT : p.fresh ? 1 : 0;
    }

    /** Makes the rows again; their number. */
    public static int getTreeDepthList(int h) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        changed(p, false);
        return rows(p).size();
    }

    /** The number of rows shown. */
    public static int getTreeSize(int h) {
        Project p = get(h);
        return p == null ? E_PROJECT : rows(p).size();
    }

    // Nodes --------------------------------------------------------------------

    public static int getNodeType(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.type;
    }

    public static int getNodeIsCollapsed(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.collapsed ? 1 : 0;
    }

    /** Toggles the collapsed state of a group or the project: 1 when the rows changed, else 0. */
    public static int chgNodeCollapsed(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.type == FILE) return E_ARG;
        Project p = get(h);
        n.collapsed = !n.collapsed;
        boolean any = !shownChildren(p, n).isEmpty();
        changed(p, false);
        return any ? 1 : 0;
    }

    public static int getNodeNoOfChild(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.children.size();
    }

    /** The number of children the filter keeps (collapsed or not). */
    public static int getNodeNoOfChildFiltered(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : shownChildren(get(h), n).size();
    }

    public static int getNodeLevel(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : level(n);
    }

    /** The levels above a node: 0 for the project. */
    private static int level(ProjNode n) {
        int level = 0;
        for (ProjNode a = n.parent; a != null; a = a.parent) level++;
        return level;
    }

    /** The levels of groups a node is and holds: 0 for a file. */
    private static int groupHeight(ProjNode n) {
        if (n.type == FILE) return 0;
        int below = 0;
        for (ProjNode c : n.children) below = Math.max(below, groupHeight(c));
        return below + 1;
    }

    /** True when n under parent keeps its groups within MAX_GROUP_DEPTH levels, so that the file reads again. */
    private static boolean fits(ProjNode parent, ProjNode n) {
        return level(parent) + groupHeight(n) <= MAX_GROUP_DEPTH;
    }

    private static boolean lastShown(Project p, ProjNode n) {
        if (n.parent == null) return true;
        List<ProjNode> s = shownChildren(p, n.parent);
        return !s.isEmpty() && s.get(s.size() - 1) == n;
    }

    /** 1 when the row is the last child its parent shows (the project counts as one). */
    public static int isLastChild(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : lastShown(get(h), n) ? 1 : 0;
    }

    /**
     * The tree-line mask of a row at level L: bit d (d below L) is set when
     * the connector at depth d goes on past the row, that is when the row's
     * ancestor at level d + 1 (the row itself at level L) has a later
     * sibling shown.
     */
    public static int getNodeVirtualLevel(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        Project p = get(h);
        int level = getNodeLevel(h, i);
        if (level > 30) return E_ARG;
        int mask = 0;
        ProjNode a = n;
        for (int d = level - 1; d >= 0; d--, a = a.parent)
            if (!lastShown(p, a)) mask |= 1 << d;
        return mask;
    }

    public static int getNodePathIsRel(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.relative ? 1 : 0;
    }

    /** 1 for a file kept relative, 0 for one kept absolute, -2 for other nodes. */
    public static int findPathStatus(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        return n.type != FILE ? E_NOTFOUND : n.relative ? 1 : 0;
    }

    public static int getNodeParent(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.parent == null) return E_NOTFOUND;
        return indexOf(rows(get(h)), n.parent);
    }

    public static String getNodeName(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? null : n.name;
    }

    /**
     * A file's or folder group's path as stored (absolute 0) or made
     * absolute from the project file's folder (1); the project file's full
     * path for the project; empty for a group.
     */
    public static String getNodePath(int h, int i, int absolute) {
        ProjNode n = node(h, i);
        if (n == null) return null;
        Project p = get(h);
        if (n.type == PROJECT) return p.file;
        if (n.type == GROUP) return "";
        if (absolute == 0) return n.path;
        Path a = nodeAbsolute(p, n);
        return a == null ? "" : a.toString();
    }

    /** The full path of the node the last rename changed. */
    public static String getTempNodePath(int h) {
        Project p = get(h);
        return p == null ? null : p.tempPath;
    }

    /** The folder of a node: a file's folder, a folder group's folder, the project file's folder. */
    public static String getNodeParentPath(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return null;
        Project p = get(h);
        if (n.type == GROUP) return "";
        if (n.type == PATH_GROUP) return nodeAbsolute(p, n).toString();
        Path a = nodeAbsolute(p, n);
        Path f = a == null ? null : a.getParent();
        return f == null ? "" : f.toString();
    }

    /** The extension of a file's name, as written; empty for other nodes. */
    public static String getNodeExtension(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return null;
        if (n.type != FILE) return "";
        Path f = Paths.get(n.path).getFileName();
        return f == null ? "" : extension(f.toString());
    }

    // Renaming and relinking -----------------------------------------------

    /**
     * Renames a node. A file is renamed on disk too when it exists (refused
     * when another file has the new name); the project's file gets the new
     * name with its old extension (unless the name brings one). The node's
     * new row, or E_HIDDEN when the filter no longer shows it.
     */
    public static int chgNodeName(int h, int i, String name) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (!validName(name)) return E_ARG;
        Project p = get(h);
        try {
            if (n.type == FILE || n.type == PROJECT) {
                Path old = nodeAbsolute(p, n);
                if (old == null) return E_ARG;
                String fileName = name;
                if (n.type == PROJECT && extension(name).isEmpty()) {
                    String ext = extension(old.getFileName().toString());
                    if (!ext.isEmpty()) fileName = name + "." + ext;
                }
                Path parent = old.getParent();
                Path target = parent == null ? Paths.get(fileName) : parent.resolve(fileName);
                if (!target.equals(old)) {
                    if (Files.exists(old, LinkOption.NOFOLLOW_LINKS)) {
                        if (Files.exists(target, LinkOption.NOFOLLOW_LINKS) && !Files.isSameFile(old, target))
                            return E_EXISTS;
                        Files.move(old, target);
                    }
                }
                if (n.type == FILE) setPath(p, n, target, n.relative);
                else p.file = target.toString();
                p.tempPath = target.toString();
            } else {
                Path a = nodeAbsolute(p, n);
                p.tempPath = a == null ? "" : a.toString();
            }
        } catch (IOException ex) {
            return E_FILE;
        }
        n.name = name;
        changed(p, true);
        return rowOf(p, n);
    }

    public static int chgNodeNameWithFilter(int h, int i, String name, String text, int ignoreCase, int matchAny,
                                            int mode) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        p.filter = makeFilter(text, ignoreCase, matchAny, mode);
        changed(p, false);
        int row = indexOf(rows(p), n);
        if (row < 0) return E_NODE;
        return chgNodeName(h, row, name);
    }

    /** Points a file node at another file: its new row; E_IN_GROUP when its group holds that file already. */
    public static int chgNodePath(int h, int i, String path) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.type != FILE || path == null || path.isEmpty()) return E_ARG;
        Project p = get(h);
        Path abs = com.korva.PathUtility.absolute(path).normalize();
        for (ProjNode c : n.parent.children)
            if (c != n && c.type == FILE && abs.equals(nodeAbsolute(p, c))) return E_IN_GROUP;
        Path f = abs.getFileName();
        if (f == null) return E_ARG;
        setPath(p, n, abs, n.relative);
        n.name = f.toString();
        changed(p, true);
        return rowOf(p, n);
    }

    public static int setNodePathWithFilter(int h, int i, String path, String text, int ignoreCase, int matchAny,
                                            int mode) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        p.filter = makeFilter(text, ignoreCase, matchAny, mode);
        changed(p, false);
        int row = indexOf(rows(p), n);
        if (row < 0) return E_NODE;
        return chgNodePath(h, row, path);
    }

    /** Makes the file nodes of the rows relative to the project's folder. */
    public static int chgFileNodesPathStatusToRel(int h, int[] rows) {
        return pathStatus(h, rows, true);
    }

    public static int chgFileNodesPathStatusToAbs(int h, int[] rows) {
        return pathStatus(h, rows, false);
    }

    private static int pathStatus(int h, int[] rows, boolean relative) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        if (rows == null) return E_ARG;
        List<ProjNode> files = new ArrayList<>();
        for (int r : rows) {
            ProjNode n = node(h, r);
            if (n != null && n.type == FILE) files.add(n);
        }
        for (ProjNode n : files) {
            if (n.relative == relative) continue;
            setPath(p, n, nodeAbsolute(p, n), relative);
            p.dirty = true;
        }
        changed(p, false);
        return 0;
    }

    // Adding -----------------------------------------------------------------

    /** The node under which something new at row goes: the row itself, or a file's group. */
    private static ProjNode container(int h, int row) {
        ProjNode t = node(h, row);
        if (t == null) return null;
        return t.type == FILE ? t.parent : t;
    }

    private static ProjNode child(ProjNode parent, int type, String name) {
        ProjNode n = new ProjNode();
        n.type = type;
        n.name = name;
        n.parent = parent;
        return n;
    }

    /**
     * A new node under node parent (the project or a group) at child place
     * at (-1 or past the end: last): a file (kind 0) or a group (kind 1)
     * named name; a file's path is kept relative to the project file's
     * folder when relative is not 0 (and it lies there or below). The parent
     * is expanded. Its row.
     */
    public static int addNodeAt(int h, int parent, String name, int kind, String path, int at, int relative) {
        ProjNode p = node(h, parent);
        if (p == null) return E_NODE;
        if (p.type == FILE || (kind != GROUP && kind != FILE) || name == null || name.isEmpty()) return E_ARG;
        if (kind == FILE && (path == null || path.isEmpty())) return E_ARG;
        Project pr = get(h);
        ProjNode n = child(p, kind, name);
        if (!fits(p, n)) return E_ARG;
        if (kind == FILE) {
            Path abs = absolute(pr, path);
            setPath(pr, n, abs, false);
            if (relative != 0 && abs.startsWith(folderOf(pr))) setPath(pr, n, abs, true);
        }
        int place = at < 0 || at > p.children.size() ? p.children.size() : at;
        p.children.add(place, n);
        p.collapsed = false;
        expandTo(p);
        changed(pr, true);
        return rowOf(pr, n);
    }

    /** A new group named name under row (a file's group for a file), its parent expanded. */
    public static int addNewGroup(int h, int parent, String name, int unused1, int unused2) {
        ProjNode p = container(h, parent);
        if (p == null) return E_NODE;
        if (name == null || name.isEmpty()) return E_ARG;
        Project pr = get(h);
        ProjNode g = child(p, GROUP, name);
        if (!fits(p, g)) return E_ARG;
        p.children.add(g);
        p.collapsed = false;
        changed(pr, true);
        return rowOf(pr, g);
    }

    /**
     * A new group holding the nodes of the rows, which must be children of
     * one parent; it takes the place of the first of them. Its row, or a
     * code of 0 or less.
     */
    public static int addNewGroupWithSelection(int h, int[] selected, String name) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        if (selected == null || selected.length == 0 || name == null || name.isEmpty()) return E_ARG;
        List<ProjNode> moved = new ArrayList<>();
        for (int i : selected) {
            ProjNode n = node(h, i);
            if (n == null || n.parent == null) return E_NODE;
            if (!moved.contains(n)) moved.add(n);
        }
        ProjNode parent = moved.get(0).parent;
        // The nodes go one level down, into the new group.
        for (ProjNode m : moved)
            if (m.parent != parent || level(parent) + 1 + groupHeight(m) > MAX_GROUP_DEPTH) return E_ARG;
        moved.sort(Comparator.comparingInt(parent.children::indexOf));
        ProjNode g = child(parent, GROUP, name);
        parent.children.add(parent.children.indexOf(moved.get(0)), g);
        for (ProjNode m : moved) {
            parent.children.remove(m);
            m.parent = g;
            g.children.add(m);
        }
        changed(p, true);
        return rowOf(p, g);
    }

    /** The same while the filter of text (ignoreCase, matchAny, mode) applies. */
    public static int addNewGroupWithSelection(int h, int[] selected, String name, String text, int ignoreCase,
                                               int matchAny, int mode) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        if (selected == null) return E_ARG;
        List<ProjNode> nodes = new ArrayList<>();
        for (int i : selected) {
            ProjNode n = node(h, i);
            if (n == null) return E_NODE;
            nodes.add(n);
        }
        p.filter = makeFilter(text, ignoreCase, matchAny, mode);
        changed(p, false);
        int[] rows = new int[nodes.size()];
        for (int k = 0; k < rows.length; k++) {
            rows[k] = indexOf(rows(p), nodes.get(k));
            if (rows[k] < 0) return E_NODE;
        }
        return addNewGroupWithSelection(h, rows, name);
    }

    /**
     * A file added to the group at row while a filter applies (the filter
     * the model holds); its row, or E_HIDDEN when the filter hides it.
     */
    public static int addFileAtFilter(int h, int group, String path, String text, int unused1, int unused2,
                                      int unused3) {
        ProjNode g = container(h, group);
        if (g == null) return E_NODE;
        if (path == null || path.isEmpty()) return E_ARG;
        Project p = get(h);
        Path abs = absolute(p, path);
        Path f = abs.getFileName();
        if (f == null) return E_ARG;
        ProjNode n = child(g, FILE, f.toString());
        setPath(p, n, abs, false);
        g.children.add(n);
        g.collapsed = false;
        changed(p, true);
        return rowOf(p, n);
    }

    /**
     * The row of the file node of path among the children of the group at
     * row (a file's group for a file; the group is expanded); E_NOTFOUND
     * when it holds no such file,
     * E_HIDDEN when the filter hides the node.
     */
    public static int isFileExistInGroup(int h, int group, String path, String unused) {
        ProjNode g = container(h, group);
        if (g == null) return E_NODE;
        if (path == null || path.isEmpty()) return E_ARG;
        Project p = get(h);
        Path abs = absolute(p, path);
        for (ProjNode c : g.children) {
            if (c.type == FILE && abs.equals(nodeAbsolute(p, c))) {
                if (g.collapsed) {
                    g.collapsed = false;
                    changed(p, false);
                }
                return rowOf(p, c);
            }
        }
        return E_NOTFOUND;
    }

    private static void addFolder(Project p, ProjNode g, Path folder, boolean excludeDot, int depth, int maxDepth)
            throws IOException {
        List<Path> entries = new ArrayList<>();
        try (DirectoryStream<Path> ds = Files.newDirectoryStream(folder)) {
            for (Path e : ds) entries.add(e);
        }
        entries.sort(Comparator.comparing(e -> e.getFileName().toString().toLowerCase(Locale.ROOT)));
        for (Path e : entries) {
            String name = e.getFileName().toString();
            if (excludeDot && name.startsWith(".")) continue;
            if (Files.isDirectory(e, LinkOption.NOFOLLOW_LINKS)) {
                if (depth >= maxDepth) continue;
                ProjNode sub = child(g, PATH_GROUP, name);
                setPath(p, sub, e.toAbsolutePath().normalize(), false);
                sub.collapsed = true;
                g.children.add(sub);
                addFolder(p, sub, e, excludeDot, depth + 1, maxDepth);
            } else if (Files.isRegularFile(e)) {
                ProjNode f = child(g, FILE, name);
                setPath(p, f, e.toAbsolutePath().normalize(), false);
                g.children.add(f);
            }
        }
    }

    /**
     * A folder group for folder with its files and, as folder groups, its
     * folders (names starting with a dot left out when excludeDot is not 0),
     * under the row (a file's group for a file). The new group's row.
     */
    public static int addDir(int h, int row, String folder, int excludeDot, int unused) {
        ProjNode t = container(h, row);
        if (t == null) return E_NODE;
        if (folder == null || folder.isEmpty()) return E_ARG;
        Project p = get(h);
        Path dir = com.korva.PathUtility.absolute(folder).normalize();
        if (!Files.isDirectory(dir)) return E_FILE;
        Path name = dir.getFileName();
        ProjNode g = child(t, PATH_GROUP, name == null ? dir.toString() : name.toString());
        if (!fits(t, g)) return E_ARG;
        setPath(p, g, dir, false);
        try {
            // Folders 64 levels down at most, and never past the groups' bound.
            addFolder(p, g, dir, excludeDot != 0, 0, Math.min(64, MAX_GROUP_DEPTH - level(t) - 1));
        } catch (IOException ex) {
            return E_FILE;
        }
        t.children.add(g);
        t.collapsed = false;
        changed(p, true);
        return rowOf(p, g);
    }

    public static int addFolderFiltered(int h, int row, String folder, int excludeDot, int unused, String text,
                                        int ignoreCase, int matchAny, int mode) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        ProjNode n = node(h, row);
        if (n == null) return E_NODE;
        p.filter = makeFilter(text, ignoreCase, matchAny, mode);
        changed(p, false);
        int r = indexOf(rows(p), n);
        if (r < 0) return E_NODE;
        return addDir(h, r, folder, excludeDot, unused);
    }

    // Removing and moving ----------------------------------------------------

    /** Removes node i with everything under it (not the project itself). */
    public static int removeNode(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.parent == null) return E_ARG;
        n.parent.children.remove(n);
        changed(get(h), true);
        return 0;
    }

    /** Removes the nodes of all the rows at once (the project row is left). */
    public static int removeNodesWithFilter(int h, int[] rows) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        if (rows == null) return E_ARG;
        List<ProjNode> gone = new ArrayList<>();
        for (int r : rows) {
            ProjNode n = node(h, r);
            if (n != null && n.parent != null) gone.add(n);
        }
        for (ProjNode n : gone) n.parent.children.remove(n);
        changed(p, true);
        return 0;
    }

    private static boolean within(ProjNode n, ProjNode ancestor) {
        for (ProjNode a = n; a != null; a = a.parent) if (a == ancestor) return true;
        return false;
    }

    /**
     * Moves the nodes of rows onto the row target: into it at the end for
     * the project or a group, before it for a file. Nodes that would move
     * into themselves, and nodes that move with a moved ancestor, stay. The
     * rows of the moved nodes afterwards (E_HIDDEN for one now hidden).
     */
    public static int[] moveNodes(int h, int[] rows, int target) {
        Project p = get(h);
        ProjNode t = node(h, target);
        if (p == null || rows == null || t == null) return null;
        ProjNode dest = t.type == FILE ? t.parent : t;
        List<ProjNode> moved = new ArrayList<>();
        for (int r : rows) {
            ProjNode n = node(h, r);
            if (n == null || n.parent == null || n == t || within(dest, n) || moved.contains(n) || !fits(dest, n))
                continue;
            moved.add(n);
        }
        List<ProjNode> keep = new ArrayList<>();
        for (ProjNode n : moved) {
            boolean inner = false;
            for (ProjNode o : moved) if (o != n && within(n, o)) inner = true;
            if (!inner) keep.add(n);
        }
        for (ProjNode n : keep) n.parent.children.remove(n);
        int place = t.type == FILE ? dest.children.indexOf(t) : dest.children.size();
        for (ProjNode n : keep) {
            n.parent = dest;
            dest.children.add(place++, n);
        }
        dest.collapsed = false;
        changed(p, !keep.isEmpty());
        int[] out = new int[keep.size()];
        for (int k = 0; k < out.length; k++) out[k] = rowOf(p, keep.get(k));
        return out;
    }

    public static int[] moveFilteredNodes(int h, int[] rows, int target) {
        return moveNodes(h, rows, target);
    }

    // Sorting ------------------------------------------------------------------

    private static void sortChildren(ProjNode g) {
        g.children.sort(Comparator.<ProjNode>comparingInt(n -> n.type == FILE ? 1 : 0)
                .thenComparing(n -> n.name.toLowerCase(Locale.ROOT)).thenComparing(n -> n.name));
    }

    /** Sorts the children of a group: groups first, then by name without regard to case. */
    public static int sortTree(int h, int row) {
        ProjNode g = node(h, row);
        if (g == null) return E_NODE;
        if (g.type != GROUP && g.type != PROJECT) return E_NOTFOUND;
        sortChildren(g);
        changed(get(h), true);
        return 0;
    }

    public static int sortProject(int h) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        sortChildren(p.root);
        changed(p, true);
        return 0;
    }

    /**
     * Sorts the group at row (a folder group keeps its order) and answers
     * the rows of the nodes of rows afterwards, in the same order; a value
     * that names no row is answered unchanged.
     */
    public static int[] sortNode(int h, int group, int[] rows) {
        Project p = get(h);
        ProjNode g = node(h, group);
        if (p == null || g == null || rows == null || g.type == FILE) return null;
        ProjNode[] nodes = new ProjNode[rows.length];
        for (int k = 0; k < rows.length; k++) nodes[k] = node(h, rows[k]);
        if (g.type != PATH_GROUP) {
            sortChildren(g);
            changed(p, true);
        }
        int[] out = new int[rows.length];
        for (int k = 0; k < rows.length; k++) out[k] = nodes[k] == null ? rows[k] : rowOf(p, nodes[k]);
        return out;
    }

    // Filtering and finding ----------------------------------------------------

    /** Sets the filter (an empty text: none); the number of rows shown. */
    public static int filterTree(int h, String text, int ignoreCase, int matchAny, int mode) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        p.filter = makeFilter(text, ignoreCase, matchAny, mode);
        changed(p, false);
        return rows(p).size();
    }

    private static void allShown(Project p, ProjNode n, List<ProjNode> out) {
        out.add(n);
        for (ProjNode c : n.children) if (p.shown.containsKey(c)) allShown(p, c, out);
    }

    /**
     * The next node whose name matches text, searched among the nodes the
     * filter keeps (those inside collapsed groups too, which count as lying
     * just after their group's row), forward from row from (-1: 0) up to
     * but not including row bound (-1: the end), or backwards from row
     * from (-1: the last) down to but not including bound. The groups above
     * the match are expanded; its row, or E_NOTFOUND.
     */
    public static int findInTree(int h, int from, int bound, String text, int ignoreCase, int matchAny, int mode,
                                 int backwards) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        Filter f = makeFilter(text, ignoreCase, matchAny, mode);
        if (f == null) return E_NOTFOUND;
        List<ProjNode> rows = rows(p);
        int n = rows.size();
        List<ProjNode> all = new ArrayList<>();
        allShown(p, p.root, all);
        // Key of each node: 2 r for row r, 2 r + 1 for a node hidden under row r.
        int[] keys = new int[all.size()];
        Map<ProjNode, Integer> rowMap = new IdentityHashMap<>();
        for (int r = 0; r < n; r++) rowMap.put(rows.get(r), r);
        for (int k = 0; k < all.size(); k++) {
            ProjNode a = all.get(k);
            Integer r = rowMap.get(a);
            if (r != null) {
                keys[k] = 2 * r;
            } else {
                ProjNode up = a.parent;
                while (up != null && !rowMap.containsKey(up)) up = up.parent;
                keys[k] = up == null ? -2 : 2 * rowMap.get(up) + 1;
            }
        }
        ProjNode found = null;
        if (backwards == 0) {
            int lo = from < 0 ? -1 : 2 * from - 1;
            int hi = bound < 0 ? 2 * n : 2 * bound - 1;
            for (int k = 0; k < all.size() && found == null; k++)
                if (keys[k] >= lo && keys[k] < hi && matches(f, all.get(k).name)) found = all.get(k);
        } else {
            int hi = from < 0 ? 2 * n : 2 * from + 1;
            int lo = bound < 0 ? -1 : 2 * bound + 1;
            for (int k = all.size() - 1; k >= 0 && found == null; k--)
                if (keys[k] <= hi && keys[k] > lo && matches(f, all.get(k).name)) found = all.get(k);
        }
        if (found == null) return E_NOTFOUND;
        expandTo(found);
        return rowOf(p, found);
    }

    // Index paths --------------------------------------------------------------

    /** The row of the node at index path (child indexes from the root); -4 when none or not shown. */
    public static int getListIndex(int h, int[] path) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        ProjNode n = p.root;
        for (int k : path) {
            if (k < 0 || k >= n.children.size()) return E_NODE;
            n = n.children.get(k);
        }
        int r = indexOf(rows(p), n);
        return r >= 0 ? r : E_NODE;
    }

    /** The index path of the node at row i (empty for the project itself); null for no such row. */
    public static int[] getIndexPath(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return null;
        List<Integer> rev = new ArrayList<>();
        for (ProjNode c = n; c.parent != null; c = c.parent) rev.add(c.parent.children.indexOf(c));
        int[] out = new int[rev.size()];
        for (int k = 0; k < out.length; k++) out[k] = rev.get(out.length - 1 - k);
        return out;
    }
}
