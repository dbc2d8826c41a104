package com.korva.projmanager;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;

import javax.xml.parsers.DocumentBuilder;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.transform.OutputKeys;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;

import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;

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
 * &lt;/korvaproject&gt;
 * </pre>
 *
 * Nodes are numbered by their place in the depth-first list of the tree,
 * the root 0; an index path lists the child indexes (from 0) from the root
 * to a node. Node types: 0 the project, 1 a group, 2 a file. Every method
 * answers 0 or more on success and a negative code on failure: -1 no such
 * project, -2 bad argument, -4 no such node, -5 file error, -6 the file
 * exists, -7 no free slot.
 */
public final class Projects {
    static final int E_PROJECT = -1, E_ARG = -2, E_NODE = -4, E_FILE = -5, E_EXISTS = -6, E_SLOTS = -7;
    private static final int MAX_PROJECTS = 100;
    static final int ROOT = 0, GROUP = 1, FILE = 2;

    static final class ProjNode {
        int type;
        String name;
        String path = "";
        boolean relative;
        boolean collapsed;
        ProjNode parent;
        final List<ProjNode> children = new ArrayList<>();
    }

    static final class Project {
        String file;
        ProjNode root;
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

    private static void list(ProjNode n, List<ProjNode> out, boolean visibleOnly) {
        out.add(n);
        if (visibleOnly && n.collapsed) return;
        for (ProjNode c : n.children) list(c, out, visibleOnly);
    }

    private static List<ProjNode> nodes(Project p) {
        List<ProjNode> out = new ArrayList<>();
        list(p.root, out, false);
        return out;
    }

    private static ProjNode node(int h, int i) {
        Project p = get(h);
        if (p == null) return null;
        List<ProjNode> all = nodes(p);
        return i >= 0 && i < all.size() ? all.get(i) : null;
    }

    // The folder of the project file (a relative name from the process's
    // current folder, which follows the kernel's cd).
    private static Path folderOf(Project p) {
        Path f = com.korva.PathUtility.absolute(p.file).normalize().getParent();
        return f != null ? f : Paths.get("/");
    }

    // XML ----------------------------------------------------------------

    private static DocumentBuilder builder() throws Exception {
        DocumentBuilderFactory f = DocumentBuilderFactory.newInstance();
        f.setExpandEntityReferences(false);
        f.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
        return f.newDocumentBuilder();
    }

    private static void toXml(Document d, Element e, ProjNode n) {
        for (ProjNode c : n.children) {
            Element x = d.createElement(c.type == GROUP ? "group" : "file");
            x.setAttribute("name", c.name);
            if (c.type == GROUP) {
                x.setAttribute("collapsed", c.collapsed ? "1" : "0");
                toXml(d, x, c);
            } else {
                x.setAttribute("path", c.path);
                x.setAttribute("relative", c.relative ? "1" : "0");
            }
            e.appendChild(x);
        }
    }

    private static void fromXml(Element e, ProjNode n) {
        for (Node k = e.getFirstChild(); k != null; k = k.getNextSibling()) {
            if (!(k instanceof Element)) continue;
            Element x = (Element) k;
            ProjNode c = new ProjNode();
            c.name = x.getAttribute("name");
            c.parent = n;
            if (x.getTagName().equals("group")) {
                c.type = GROUP;
                c.collapsed = "1".equals(x.getAttribute("collapsed"));
                fromXml(x, c);
            } else if (x.getTagName().equals("file")) {
                c.type = FILE;
                c.path = x.getAttribute("path");
                c.relative = "1".equals(x.getAttribute("relative"));
            } else {
                continue;
            }
            n.children.add(c);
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
            Path tmp = Files.createTempFile(target.getParent(), ".korvaproj", ".tmp");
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

    // Projects -----------------------------------------------------------

    /** A new project name in file path, written at once; replace not 0 lets it overwrite a file. */
    public static int newProject(String name, String path, int replace) {
        if (name.isEmpty() || path.isEmpty()) return E_ARG;
        if (replace == 0 && com.korva.PathUtility.absolute(path).toFile().exists()) return E_EXISTS;
        Project p = new Project();
        p.file = path;
        p.root = new ProjNode();
        p.root.type = ROOT;
        p.root.name = name;
        int rc = write(p, path);
        if (rc < 0) return rc;
        return store(p);
    }

    /**
     * A new project in file (resolved against folder when it is relative),
     * named after the file without its extension, written at once; replace
     * not 0 lets it overwrite a file. The project's handle or a negative code.
     */
    public static int newProject2(String file, String folder, int replace) {
        if (file == null || file.isEmpty()) return E_ARG;
        java.nio.file.Path p = java.nio.file.Paths.get(file);
        if (!p.isAbsolute() && folder != null && !folder.isEmpty()) p = java.nio.file.Paths.get(folder).resolve(p);
        java.nio.file.Path base = p.getFileName();
        if (base == null) return E_ARG;
        String name = base.toString();
        int dot = name.lastIndexOf('.');
        if (dot > 0) name = name.substring(0, dot);
        return newProject(name, p.toString(), replace);
    }

    /** The project of file path; reuse not 0 answers the handle of the file when it is open already. */
    public static int openProject(String path, int reuse) {
        try {
            String abs = com.korva.PathUtility.absolute(path).toFile().getCanonicalPath();
            if (reuse != 0) {
                for (int i = 0; i < MAX_PROJECTS; i++)
                    if (projects[i] != null
                            && com.korva.PathUtility.absolute(projects[i].file).toFile().getCanonicalPath().equals(abs))
                        return i;
            }
            Document d = builder().parse(com.korva.PathUtility.absolute(path).toFile());
            Element e = d.getDocumentElement();
            if (!e.getTagName().equals("korvaproject")) return E_FILE;
            Project p = new Project();
            p.file = path;
            p.root = new ProjNode();
            p.root.type = ROOT;
            p.root.name = e.getAttribute("name");
            fromXml(e, p.root);
            return store(p);
        } catch (Exception ex) {
            return E_FILE;
        }
    }

    /** Saves project h into path (empty: its own file, which path then becomes). */
    public static int saveProject(int h, String path) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        String file = path.isEmpty() ? p.file : path;
        int rc = write(p, file);
        if (rc == 0) p.file = file;
        return rc;
    }

    public static int closeProject(int h) {
        if (get(h) == null) return E_PROJECT;
        projects[h] = null;
        return 0;
    }

    /** The number of nodes shown in the depth-first list: a collapsed group hides its nodes. */
    public static int getTreeDepthList(int h) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        List<ProjNode> out = new ArrayList<>();
        list(p.root, out, true);
        return out.size();
    }

    public static int getTreeSize(int h) {
        Project p = get(h);
        return p == null ? E_PROJECT : nodes(p).size();
    }

    public static int getNodeType(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.type;
    }

    public static int getNodeIsCollapsed(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.collapsed ? 1 : 0;
    }

    /** Toggles a group's collapsed state; its new state. */
    public static int chgNodeCollapsed(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.type == FILE) return E_ARG;
        n.collapsed = !n.collapsed;
        return n.collapsed ? 1 : 0;
    }

    public static int getNodeNoOfChild(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.children.size();
    }

    public static int getNodeLevel(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        int level = 0;
        for (ProjNode p = n.parent; p != null; p = p.parent) level++;
        return level;
    }

    public static int getNodePathIsRel(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? E_NODE : n.relative ? 1 : 0;
    }

    public static String getNodeName(int h, int i) {
        ProjNode n = node(h, i);
        return n == null ? null : n.name;
    }

    /** A file node's path as stored (absolute 0) or made absolute from the project file's folder (1). */
    public static String getNodePath(int h, int i, int absolute) {
        ProjNode n = node(h, i);
        if (n == null) return null;
        if (n.type != FILE) return "";
        if (absolute == 0 || !n.relative) return n.path;
        return folderOf(get(h)).resolve(n.path).normalize().toString();
    }

    /** Removes node i with everything under it (not the project itself). */
    public static int removeNode(int h, int i) {
        ProjNode n = node(h, i);
        if (n == null) return E_NODE;
        if (n.parent == null) return E_ARG;
        n.parent.children.remove(n);
        return 0;
    }

    /**
     * A new node under node parent (the project or a group) at child place
     * at (-1 or past the end: last): a group (kind 1) or a file (kind 2)
     * named name; a file's path is kept relative to the project file's
     * folder when relative is not 0 (and it lies there or below). Its list
     * position.
     */
    public static int addNodeAt(int h, int parent, String name, int kind, String path, int at, int relative) {
        ProjNode p = node(h, parent);
        if (p == null) return E_NODE;
        if (p.type == FILE || (kind != GROUP && kind != FILE) || name.isEmpty()) return E_ARG;
        if (kind == FILE && path.isEmpty()) return E_ARG;
        ProjNode n = new ProjNode();
        n.type = kind;
        n.name = name;
        n.parent = p;
        if (kind == FILE) {
            Path f = Paths.get(path);
            Path folder = folderOf(get(h));
            Path abs = f.isAbsolute() ? f.normalize() : folder.resolve(f).normalize();
            n.relative = relative != 0 && abs.startsWith(folder);
            n.path = n.relative ? folder.relativize(abs).toString() : abs.toString();
        }
        int place = at < 0 || at > p.children.size() ? p.children.size() : at;
        p.children.add(place, n);
        return nodes(get(h)).indexOf(n);
    }

    /** A new group under the parent of the first selected node holding the selected nodes, moved in order. */
    public static int addNewGroupWithSelection(int h, int[] selected, String name, String unused, int a, int b,
                                               int c) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        if (selected == null || selected.length == 0 || name.isEmpty()) return E_ARG;
        List<ProjNode> all = nodes(p);
        List<ProjNode> moved = new ArrayList<>();
        for (int i : selected) {
            if (i <= 0 || i >= all.size()) return E_NODE;
            moved.add(all.get(i));
        }
        ProjNode parent = moved.get(0).parent;
        ProjNode g = new ProjNode();
        g.type = GROUP;
        g.name = name;
        g.parent = parent;
        parent.children.add(parent.children.indexOf(moved.get(0)), g);
        for (ProjNode m : moved) {
            for (ProjNode up = g; up != null; up = up.parent) if (up == m) return E_ARG;
            m.parent.children.remove(m);
            m.parent = g;
            g.children.add(m);
        }
        return nodes(p).indexOf(g);
    }

    /** The list position of the node at index path (child indexes from the root). */
    public static int getListIndex(int h, int[] path) {
        Project p = get(h);
        if (p == null) return E_PROJECT;
        ProjNode n = p.root;
        for (int k : path) {
            if (k < 0 || k >= n.children.size()) return E_NODE;
            n = n.children.get(k);
        }
        return nodes(p).indexOf(n);
    }

    /** The index path of node i (empty for the project itself); null for no such node. */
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
