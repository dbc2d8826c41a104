package com.korva.docx;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;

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
import org.w3c.dom.NodeList;

/**
 * Word documents (.docx) kept for the kernel's _docx_*() built-ins. Each
 * open document lives in an id slot as the parsed tree of its main part
 * (word/document.xml) beside the other parts of its package, kept as bytes
 * and written back unchanged. A document keeps a current paragraph and run
 * (what the paragraph and text calls act on) and its tables in creation
 * order (table ids count from 0; rows, columns and cells from 1).
 *
 * Every method answers 0 or more on success and a negative code on
 * failure: -1 no such document, -2 bad argument, -3 no current paragraph or
 * run, -4 no such table, row or cell, -5 file error, -6 the file exists,
 * -7 no free slot. The methods that read or write files or pictures catch
 * every Throwable (a member or picture too large for the heap included)
 * and answer -5.
 */
public final class Kr2Docx {
    static final String W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    static final String R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    static final String WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    static final String A = "http://schemas.openxmlformats.org/drawingml/2006/main";
    static final String PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    static final String REL = "http://schemas.openxmlformats.org/package/2006/relationships";
    static final String CT = "http://schemas.openxmlformats.org/package/2006/content-types";
    static final String IMAGE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

    private static final int MAX_DOCS = 500;
    static final int E_DOC = -1, E_ARG = -2, E_CURRENT = -3, E_CELL = -4, E_FILE = -5, E_EXISTS = -6,
            E_SLOTS = -7;

    // The order of the children that Word requires inside property elements.
    private static final List<String> RPR = Arrays.asList("rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps",
            "smallCaps", "strike", "dstrike", "color", "sz", "szCs", "highlight", "u", "shd", "vertAlign");
    private static final List<String> PPR = Arrays.asList("pStyle", "keepNext", "pageBreakBefore", "shd",
            "spacing", "ind", "jc", "textAlignment", "rPr", "sectPr");
    private static final List<String> TBLPR = Arrays.asList("tblStyle", "tblW", "jc", "tblCellSpacing", "tblInd",
            "tblBorders", "shd", "tblLayout", "tblCellMar", "tblCaption");
    private static final List<String> TRPR = Arrays.asList("cantSplit", "tblHeader", "jc");
    private static final List<String> TCPR = Arrays.asList("tcW", "gridSpan", "vMerge", "tcBorders", "shd",
            "vAlign");
    private static final List<String> BORDERS = Arrays.asList("top", "left", "bottom", "right", "insideH",
            "insideV");

    static final class Doc {
        final Map<String, byte[]> parts = new LinkedHashMap<>();
        Document xml;
        Element body;
        Document rels;
        Element para;
        Element run;
        final List<Element> tables = new ArrayList<>();
        String font;
        int size = -1;
        String color;
        int nextPicture = 1;
        Element sect;
        boolean sectKnown;
        // The body's paragraphs and tables in order, kept between reads
        // until the body changes (null: to be listed again).
        List<Element> partsKept;
    }

    private static final Doc[] docs = new Doc[MAX_DOCS];

    private Kr2Docx() {}

    // XML helpers --------------------------------------------------------

    private static DocumentBuilder builder() throws Exception {
        DocumentBuilderFactory f = DocumentBuilderFactory.newInstance();
        f.setNamespaceAware(true);
        f.setExpandEntityReferences(false);
        f.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
        return f.newDocumentBuilder();
    }

    private static Document parse(byte[] b) throws Exception {
        return builder().parse(new ByteArrayInputStream(b));
    }

    private static byte[] bytes(Document d) throws Exception {
        Transformer t = TransformerFactory.newInstance().newTransformer();
        t.setOutputProperty(OutputKeys.ENCODING, "UTF-8");
        t.setOutputProperty(OutputKeys.STANDALONE, "yes");
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        t.transform(new DOMSource(d), new StreamResult(out));
        return out.toByteArray();
    }

    private static Element w(Doc d, String name) {
        return d.xml.createElementNS(W, "w:" + name);
    }

    private static void wattr(Element e, String name, String value) {
        e.setAttributeNS(W, "w:" + name, xmlText(value));
    }

    private static List<Element> kids(Element e, String name) {
        List<Element> out = new ArrayList<>();
        for (Node n = e.getFirstChild(); n != null; n = n.getNextSibling())
            if (n instanceof Element && W.equals(n.getNamespaceURI()) && name.equals(n.getLocalName()))
                out.add((Element) n);
        return out;
    }

    private static Element kid(Element e, String name) {
        for (Node n = e.getFirstChild(); n != null; n = n.getNextSibling())
            if (n instanceof Element && W.equals(n.getNamespaceURI()) && name.equals(n.getLocalName()))
                return (Element) n;
        return null;
    }

    // The body's own section properties, kept once found: every new
    // paragraph and table goes before them, and a search of the whole
    // body for each would make building a long document quadratic. Only
    // pageSize() makes a body's sectPr and nothing removes it; the parent
    // test covers a document whose tree was changed otherwise.
    private static Element bodySect(Doc d) {
        if (!d.sectKnown || (d.sect != null && d.sect.getParentNode() != d.body)) {
            d.sect = kid(d.body, "sectPr");
            d.sectKnown = true;
        }
        return d.sect;
    }

    // The child of e named name, made (at its place in order) when missing.
    private static Element child(Doc d, Element e, String name, List<String> order) {
        Element k = kid(e, name);
        if (k != null) return k;
        k = w(d, name);
        int at = order.indexOf(name);
        for (Node n = e.getFirstChild(); n != null; n = n.getNextSibling()) {
            if (n instanceof Element && W.equals(n.getNamespaceURI())) {
                int i = order.indexOf(n.getLocalName());
                if (i > at) {
                    e.insertBefore(k, n);
                    return k;
                }
            }
        }
        e.appendChild(k);
        return k;
    }

    // The properties element (pPr, rPr, tblPr, trPr, tcPr) first in e.
    private static Element props(Doc d, Element e, String name) {
        Element k = kid(e, name);
        if (k != null) return k;
        k = w(d, name);
        e.insertBefore(k, e.getFirstChild());
        return k;
    }

    private static Element rpr(Doc d, Element run) { return props(d, run, "rPr"); }
    private static Element ppr(Doc d, Element p) { return props(d, p, "pPr"); }

    private static void onOff(Doc d, Element run, String name, boolean on) {
        Element r = rpr(d, run);
        if (on) child(d, r, name, RPR);
        else {
            Element k = kid(r, name);
            if (k != null) r.removeChild(k);
        }
    }

    private static void val(Doc d, Element parent, String name, List<String> order, String v) {
        wattr(child(d, parent, name, order), "val", v);
    }

    private static String text(Element e) {
        StringBuilder s = new StringBuilder();
        textOf(e, s);
        return s.toString();
    }

    private static void textOf(Node n, StringBuilder s) {
        for (Node c = n.getFirstChild(); c != null; c = c.getNextSibling()) {
            if (!(c instanceof Element)) continue;
            String l = c.getLocalName();
            if (!W.equals(c.getNamespaceURI())) continue;
            if (l.equals("t")) s.append(c.getTextContent());
            else if (l.equals("tab")) s.append('\t');
            else if (l.equals("br") || l.equals("cr")) s.append('\n');
            else if (!l.endsWith("Pr")) textOf(c, s);
        }
    }

    // Documents ----------------------------------------------------------

    static Doc get(int id) {
        return id >= 0 && id < MAX_DOCS ? docs[id] : null;
    }

    private static int store(Doc d) {
        for (int i = 0; i < MAX_DOCS; i++) {
            if (docs[i] == null) {
                docs[i] = d;
                return i;
            }
        }
        return E_SLOTS;
    }

    private static final String CONTENT_TYPES = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            + "<Types xmlns=\"" + CT + "\">"
            + "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            + "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            + "</Types>";
    private static final String PACKAGE_RELS = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            + "<Relationships xmlns=\"" + REL + "\">"
            + "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
            + "</Relationships>";
    private static final String EMPTY_RELS = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            + "<Relationships xmlns=\"" + REL + "\"/>";
    private static final String EMPTY_DOC = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            + "<w:document xmlns:w=\"" + W + "\" xmlns:r=\"" + R + "\" xmlns:wp=\"" + WP + "\" xmlns:a=\"" + A
            + "\" xmlns:pic=\"" + PIC + "\"><w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
            + "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\""
            + " w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";

    private static Doc blank() throws Exception {
        Doc d = new Doc();
        d.parts.put("[Content_Types].xml", CONTENT_TYPES.getBytes(StandardCharsets.UTF_8));
        d.parts.put("_rels/.rels", PACKAGE_RELS.getBytes(StandardCharsets.UTF_8));
        d.xml = parse(EMPTY_DOC.getBytes(StandardCharsets.UTF_8));
        d.rels = parse(EMPTY_RELS.getBytes(StandardCharsets.UTF_8));
        d.body = kid(d.xml.getDocumentElement(), "body");
        // A new document defines the usual paragraph styles, so that the
        // names a paragraph is given mean the same in every reader.
        for (String id : BUILTIN_STYLES) ensureStyle(d, id);
        return d;
    }

    // Styles ---------------------------------------------------------------

    static final String STYLES_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
    private static final String STYLES_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
    private static final String EMPTY_STYLES = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            + "<w:styles xmlns:w=\"" + W + "\"><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/>"
            + "<w:szCs w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/>"
            + "</w:pPr></w:pPrDefault></w:docDefaults></w:styles>";
    private static final List<String> BUILTIN_STYLES = Arrays.asList("Normal", "Title", "Subtitle", "Heading1",
            "Heading2", "Heading3", "Heading4", "Heading5", "Heading6", "Heading7", "Heading8", "Heading9");

    // The part name of the document's styles, from its relationship; the
    // relationship (and the part's content type) made when missing.
    private static String stylesPart(Doc d) throws Exception {
        NodeList l = d.rels.getDocumentElement().getChildNodes();
        for (int i = 0; i < l.getLength(); i++) {
            if (!(l.item(i) instanceof Element)) continue;
            Element e = (Element) l.item(i);
            if (!STYLES_REL.equals(e.getAttribute("Type"))) continue;
            String t = e.getAttribute("Target");
            return t.startsWith("/") ? t.substring(1) : "word/" + t;
        }
        Element rel = d.rels.createElementNS(REL, "Relationship");
        int k = 1;
        while (relById(d, "rIdS" + k) != null) k++;
        rel.setAttribute("Id", "rIdS" + k);
        rel.setAttribute("Type", STYLES_REL);
        rel.setAttribute("Target", "styles.xml");
        d.rels.getDocumentElement().appendChild(rel);
        return "word/styles.xml";
    }

    private static Element relById(Doc d, String id) {
        NodeList l = d.rels.getDocumentElement().getChildNodes();
        for (int i = 0; i < l.getLength(); i++)
            if (l.item(i) instanceof Element && id.equals(((Element) l.item(i)).getAttribute("Id")))
                return (Element) l.item(i);
        return null;
    }

    private static void ensureOverride(Doc d, String part, String type) throws Exception {
        Document ct = parse(d.parts.get("[Content_Types].xml"));
        NodeList l = ct.getDocumentElement().getElementsByTagNameNS(CT, "Override");
        for (int i = 0; i < l.getLength(); i++)
            if (part.equals(((Element) l.item(i)).getAttribute("PartName"))) return;
        Element e = ct.createElementNS(CT, "Override");
        e.setAttribute("PartName", part);
        e.setAttribute("ContentType", type);
        ct.getDocumentElement().appendChild(e);
        d.parts.put("[Content_Types].xml", bytes(ct));
    }

    // The paragraph style id defined in the document's styles part: a
    // known name gets its usual look ("Heading1" is "heading 1", bold and
    // an outline level), any other a plain style of that name based on
    // Normal.
    static void ensureStyle(Doc d, String id) throws Exception {
        String part = stylesPart(d);
        ensureOverride(d, "/" + part, STYLES_TYPE);
        byte[] have = d.parts.get(part);
        Document st = parse(have != null ? have : EMPTY_STYLES.getBytes(StandardCharsets.UTF_8));
        Element root = st.getDocumentElement();
        NodeList l = root.getElementsByTagNameNS(W, "style");
        for (int i = 0; i < l.getLength(); i++)
            if (id.equals(((Element) l.item(i)).getAttributeNS(W, "styleId"))) {
                if (have == null) d.parts.put(part, bytes(st));
                return;
            }
        String name = id;
        int level = 0;
        if (id.matches("Heading[1-9]")) {
            level = id.charAt(7) - '0';
            name = "heading " + level;
        }
        StringBuilder x = new StringBuilder("<w:style xmlns:w=\"" + W + "\" w:type=\"paragraph\"");
        if (id.equals("Normal")) x.append(" w:default=\"1\"");
        x.append(" w:styleId=\"\"><w:name w:val=\"\"/>");
        if (!id.equals("Normal")) x.append("<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>");
        x.append("<w:qFormat/>");
        if (level > 0)
            x.append("<w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"")
                    .append(level - 1).append("\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"")
                    .append(Math.max(22, 36 - 4 * (level - 1))).append("\"/></w:rPr>");
        else if (id.equals("Title"))
            x.append("<w:pPr><w:spacing w:after=\"80\"/></w:pPr><w:rPr><w:sz w:val=\"56\"/></w:rPr>");
        else if (id.equals("Subtitle"))
            x.append("<w:rPr><w:i/><w:sz w:val=\"28\"/></w:rPr>");
        x.append("</w:style>");
        Element e = (Element) st.importNode(parse(x.toString().getBytes(StandardCharsets.UTF_8)).getDocumentElement(), true);
        // The id and name as attributes, so any text stays well-formed.
        e.setAttributeNS(W, "w:styleId", id);
        ((Element) e.getElementsByTagNameNS(W, "name").item(0)).setAttributeNS(W, "w:val", name);
        root.appendChild(e);
        d.parts.put(part, bytes(st));
    }

    static Doc read(File f) throws Exception {
        Doc d = new Doc();
        try (InputStream in = Files.newInputStream(f.toPath()); ZipInputStream z = new ZipInputStream(in)) {
            for (ZipEntry e; (e = z.getNextEntry()) != null; ) {
                if (!e.isDirectory()) d.parts.put(e.getName(), z.readAllBytes());
            }
        }
        byte[] main = d.parts.remove("word/document.xml");
        if (main == null) throw new IllegalArgumentException("no main document part");
        d.xml = parse(main);
        d.body = kid(d.xml.getDocumentElement(), "body");
        if (d.body == null) throw new IllegalArgumentException("no body");
        byte[] rels = d.parts.remove("word/_rels/document.xml.rels");
        d.rels = parse(rels != null ? rels : EMPTY_RELS.getBytes(StandardCharsets.UTF_8));
        d.tables.addAll(kids(d.body, "tbl"));
        while (d.parts.containsKey("word/media/korva" + d.nextPicture + ".png")
                || relId(d, d.nextPicture) != null) d.nextPicture++;
        return d;
    }

    private static Element relId(Doc d, int k) {
        NodeList l = d.rels.getDocumentElement().getChildNodes();
        for (int i = 0; i < l.getLength(); i++)
            if (l.item(i) instanceof Element && ("rIdK" + k).equals(((Element) l.item(i)).getAttribute("Id")))
                return (Element) l.item(i);
        return null;
    }

    public static int newDoc() {
        try {
            return store(blank());
        } catch (Throwable e) {
            return E_FILE;
        }
    }

    // A file that cannot be read whole is -5 (E_FILE), whatever the cause:
    // a member too large for the heap throws OutOfMemoryError, which must
    // come back as the code, not as an exception (an answer of 0 would
    // read as a document id).
    public static int loadDoc(String file) {
        try {
            return store(read(new File(file)));
        } catch (Throwable e) {
            return E_FILE;
        }
    }

    private static void ensureContentType(Doc d, String ext, String type) throws Exception {
        Document ct = parse(d.parts.get("[Content_Types].xml"));
        NodeList l = ct.getDocumentElement().getElementsByTagNameNS(CT, "Default");
        for (int i = 0; i < l.getLength(); i++)
            if (ext.equalsIgnoreCase(((Element) l.item(i)).getAttribute("Extension"))) return;
        Element e = ct.createElementNS(CT, "Default");
        e.setAttribute("Extension", ext);
        e.setAttribute("ContentType", type);
        ct.getDocumentElement().insertBefore(e, ct.getDocumentElement().getFirstChild());
        d.parts.put("[Content_Types].xml", bytes(ct));
    }

    static void write(Doc d, OutputStream os) throws Exception {
        try (ZipOutputStream z = new ZipOutputStream(os)) {
            for (Map.Entry<String, byte[]> e : d.parts.entrySet()) {
                z.putNextEntry(new ZipEntry(e.getKey()));
                z.write(e.getValue());
                z.closeEntry();
                if (e.getKey().equals("_rels/.rels")) {
                    z.putNextEntry(new ZipEntry("word/document.xml"));
                    z.write(bytes(d.xml));
                    z.closeEntry();
                    z.putNextEntry(new ZipEntry("word/_rels/document.xml.rels"));
                    z.write(bytes(d.rels));
                    z.closeEntry();
                }
            }
            if (!d.parts.containsKey("_rels/.rels")) throw new IllegalStateException("no package relationships");
        }
    }

    // Writes document id to file; replace 0 refuses an existing file.
    public static int saveDoc(int id, String file, int replace) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        File f = new File(file);
        // A symbolic link, dangling or not, is a file that exists: replaced
        // as a link with replace, and what it names never written.
        if (Files.exists(f.toPath(), LinkOption.NOFOLLOW_LINKS) && replace == 0) return E_EXISTS;
        return writeBeside(d, f);
    }

    // Writes d beside f and renames it over f only once the whole document
    // is written, so that a failed write (a full disk) leaves f as it was.
    static int writeBeside(Doc d, File f) {
        File tmp = new File(f.getAbsoluteFile().getParentFile(), "." + f.getName() + ".part");
        // The part file is made new: one left behind, or a link put there,
        // goes as itself first, so the document is never written through a
        // link.
        try (OutputStream out = newPart(tmp)) {
            write(d, out);
        } catch (Throwable e) {
            tmp.delete();
            return E_FILE;
        }
        try {
            Files.move(tmp.toPath(), f.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING);
            return 0;
        } catch (Throwable e) {
            tmp.delete();
            return E_FILE;
        }
    }

    static OutputStream newPart(File tmp) throws java.io.IOException {
        Files.deleteIfExists(tmp.toPath());
        return Files.newOutputStream(tmp.toPath(), StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
    }

    public static int zap(int id) {
        if (get(id) == null) return E_DOC;
        docs[id] = null;
        rowsChanged();
        return 0;
    }

    public static int closeAll() {
        Arrays.fill(docs, null);
        rowsChanged();
        return 0;
    }

    public static int getMaxDocs() { return MAX_DOCS; }

    public static int getDocInUseCount() {
        int k = 0;
        for (Doc d : docs) if (d != null) k++;
        return k;
    }

    public static int isDocInUse(int id) { return get(id) != null ? 1 : 0; }

    // Copies the body of src (paragraphs and tables, the final section
    // properties left out) to the end of d. Images are not carried over:
    // their relationships name parts of the other package.
    private static void copyBody(Doc src, Doc d) {
        Element sect = bodySect(d);
        for (Node n = src.body.getFirstChild(); n != null; n = n.getNextSibling()) {
            if (!(n instanceof Element) || "sectPr".equals(n.getLocalName())) continue;
            Node c = d.xml.importNode(n, true);
            d.body.insertBefore(c, sect);
            d.partsKept = null;
            if ("tbl".equals(c.getLocalName())) d.tables.add((Element) c);
        }
    }

    public static int appendDoc(int id, String file) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        try {
            copyBody(read(new File(file)), d);
            d.para = null;
            d.run = null;
            return 0;
        } catch (Throwable e) {
            return E_FILE;
        }
    }

    // Appends the body of the document in source to the one in target and
    // writes the result back to target (which must exist); the flag is not
    // used by this writer.
    public static int mergeDoc(String target, String source, int replace) {
        try {
            Doc t = read(new File(target));
            copyBody(read(new File(source)), t);
            return writeBeside(t, new File(target));
        } catch (Throwable e) {
            return E_FILE;
        }
    }

    public static int setDefaultFont(int id, String font) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        d.font = font.isEmpty() ? null : font;
        return 0;
    }

    // Size in points, for the runs made from now on.
    public static int setDefaultSize(int id, int size) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (size <= 0 || size > 1638) return E_ARG;
        d.size = size;
        return 0;
    }

    public static int setDefaultColor(int id, String color) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        d.color = color.isEmpty() ? null : color;
        return 0;
    }

    private static Element pageSize(Doc d) {
        Element s = bodySect(d);
        if (s == null) {
            s = w(d, "sectPr");
            d.body.appendChild(s);
            d.sect = s;
            d.sectKnown = true;
        }
        Element p = kid(s, "pgSz");
        if (p == null) {
            p = w(d, "pgSz");
            wattr(p, "w", "12240");
            wattr(p, "h", "15840");
            s.insertBefore(p, s.getFirstChild());
        }
        return p;
    }

    // Paper sizes in twips, portrait; the orientation is kept.
    public static int setPaperSize(int id, String word) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        int w, h;
        switch (word.toLowerCase()) {
            case "letter": w = 12240; h = 15840; break;
            case "legal": w = 12240; h = 20160; break;
            case "a3": w = 16838; h = 23811; break;
            case "a4": w = 11906; h = 16838; break;
            case "a5": w = 8391; h = 11906; break;
            case "b4": w = 14570; h = 20636; break;
            case "b5": w = 10318; h = 14570; break;
            default: return E_ARG;
        }
        Element p = pageSize(d);
        boolean land = "landscape".equals(p.getAttributeNS(W, "orient"));
        wattr(p, "w", Integer.toString(land ? h : w));
        wattr(p, "h", Integer.toString(land ? w : h));
        return 0;
    }

    // Landscape when flag is not 0, else portrait.
    public static int setPaperSize(int id, int landscape) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        Element p = pageSize(d);
        int a = Integer.parseInt(p.getAttributeNS(W, "w")), b = Integer.parseInt(p.getAttributeNS(W, "h"));
        int lo = Math.min(a, b), hi = Math.max(a, b);
        wattr(p, "w", Integer.toString(landscape != 0 ? hi : lo));
        wattr(p, "h", Integer.toString(landscape != 0 ? lo : hi));
        wattr(p, "orient", landscape != 0 ? "landscape" : "portrait");
        return 0;
    }

    private static Element newParagraph(Doc d) {
        Element p = w(d, "p");
        d.body.insertBefore(p, bodySect(d));
        d.partsKept = null;
        return p;
    }

    public static int addPageBreak(int id) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        Element br = w(d, "br");
        wattr(br, "type", "page");
        newParagraph(d).appendChild(w(d, "r")).appendChild(br);
        d.para = null;
        d.run = null;
        return 0;
    }

    // Ends the section so far: its properties are a copy of the document's.
    public static int addSectionBreak(int id) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        Element p = newParagraph(d);
        Element s = bodySect(d);
        Element pp = ppr(d, p);
        pp.appendChild(s != null ? s.cloneNode(true) : w(d, "sectPr"));
        d.para = null;
        d.run = null;
        return 0;
    }

    // The body's paragraphs and tables; kept, since the parts are read
    // back one call each and a new list for every call would make reading
    // a long document quadratic.
    private static List<Element> bodyParts(Doc d) {
        if (d.partsKept != null) return d.partsKept;
        List<Element> out = new ArrayList<>();
        for (Node n = d.body.getFirstChild(); n != null; n = n.getNextSibling())
            if (n instanceof Element && W.equals(n.getNamespaceURI())
                    && ("p".equals(n.getLocalName()) || "tbl".equals(n.getLocalName())))
                out.add((Element) n);
        d.partsKept = out;
        return out;
    }

    public static int getMainDocPartSize(int id) {
        Doc d = get(id);
        return d == null ? E_DOC : bodyParts(d).size();
    }

    // The text of body part i (from 0): a paragraph's text, or a table's
    // cells with tabs between cells and line feeds between rows.
    public static String getMainDocPartObjectAsString(int id, int i) {
        Doc d = get(id);
        if (d == null) return null;
        List<Element> b = bodyParts(d);
        if (i < 0 || i >= b.size()) return null;
        Element e = b.get(i);
        if (e.getLocalName().equals("p")) return text(e);
        StringBuilder s = new StringBuilder();
        for (Element r : kids(e, "tr")) {
            if (s.length() > 0) s.append('\n');
            List<Element> cs = kids(r, "tc");
            for (int c = 0; c < cs.size(); c++) {
                if (c > 0) s.append('\t');
                s.append(text(cs.get(c)).trim());
            }
        }
        return s.toString();
    }

    // Paragraphs ---------------------------------------------------------

    private static Element newRun(Doc d, Element p) {
        Element r = w(d, "r");
        p.appendChild(r);
        if (d.font != null) fonts(d, r, d.font);
        if (d.size > 0) size(d, r, d.size);
        if (d.color != null) val(d, rpr(d, r), "color", RPR, d.color);
        return r;
    }

    private static void fonts(Doc d, Element run, String font) {
        Element f = child(d, rpr(d, run), "rFonts", RPR);
        wattr(f, "ascii", font);
        wattr(f, "hAnsi", font);
        wattr(f, "cs", font);
        wattr(f, "eastAsia", font);
    }

    private static void size(Doc d, Element run, int points) {
        val(d, rpr(d, run), "sz", RPR, Integer.toString(points * 2));
        val(d, rpr(d, run), "szCs", RPR, Integer.toString(points * 2));
    }

    // A text without the characters that XML 1.0 cannot hold (control
    // characters other than tab, line feed and carriage return, unpaired
    // surrogates, U+FFFE and U+FFFF); written, they would make the
    // document unreadable.
    static String xmlText(String s) {
        StringBuilder b = null;
        for (int i = 0; i < s.length(); i++) {
            char ch = s.charAt(i);
            boolean ok;
            if (Character.isHighSurrogate(ch)) {
                ok = i + 1 < s.length() && Character.isLowSurrogate(s.charAt(i + 1));
                if (ok) {
                    if (b != null) b.append(ch).append(s.charAt(i + 1));
                    i++;
                    continue;
                }
            } else {
                ok = ch >= 0x20 ? !Character.isLowSurrogate(ch) && ch != 0xFFFE && ch != 0xFFFF
                        : ch == '\t' || ch == '\n' || ch == '\r';
            }
            if (!ok && b == null) b = new StringBuilder(s.substring(0, i));
            else if (ok && b != null) b.append(ch);
        }
        return b == null ? s : b.toString();
    }

    private static void addText(Doc d, Element run, String s0) {
        String s = xmlText(s0);
        int from = 0;
        for (int i = 0; i <= s.length(); i++) {
            if (i == s.length() || s.charAt(i) == '\n' || s.charAt(i) == '\t') {
                if (i > from) {
                    Element t = w(d, "t");
                    t.setAttributeNS("http://www.w3.org/XML/1998/namespace", "xml:space", "preserve");
                    t.setTextContent(s.substring(from, i));
                    run.appendChild(t);
                }
                if (i < s.length()) run.appendChild(w(d, s.charAt(i) == '\n' ? "br" : "tab"));
                from = i + 1;
            }
        }
    }

    public static int outPara(int id, String text) {
        return outPara(id, text, "");
    }

    // A new paragraph of the given style holding the text.
    public static int outPara(int id, String text, String style) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (!style.isEmpty()) {
            try {
                ensureStyle(d, xmlText(style));
            } catch (Throwable e) {
                return E_FILE;
            }
        }
        d.para = newParagraph(d);
        if (!style.isEmpty()) val(d, ppr(d, d.para), "pStyle", PPR, style);
        d.run = newRun(d, d.para);
        addText(d, d.run, text);
        return 0;
    }

    // Adds text to the current paragraph (a new one when there is none):
    // in a new run when newrun is not 0, else in the current run.
    public static int paraAddText(int id, String text, int newrun, int keep) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) d.para = newParagraph(d);
        if (newrun != 0 || d.run == null) d.run = newRun(d, d.para);
        addText(d, d.run, text);
        return 0;
    }

    public static int addLineBreak(int id) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        if (d.run == null) d.run = newRun(d, d.para);
        d.run.appendChild(w(d, "br"));
        return 0;
    }

    // Gives every run of the current paragraph the paragraph mark's run
    // properties (those set by the _docx_paragraph_set_*() calls).
    public static int setParaPropToText(int id) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        Element mark = kid(ppr(d, d.para), "rPr");
        if (mark == null) return 0;
        for (Element r : kids(d.para, "r")) {
            Element old = kid(r, "rPr");
            if (old != null) r.removeChild(old);
            r.insertBefore(mark.cloneNode(true), r.getFirstChild());
        }
        return 0;
    }

    private interface RunEdit { int apply(Doc d, Element r); }

    // Applies e to every run of the current paragraph and to its mark.
    private static int eachRun(int id, RunEdit e) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        Element mark = child(d, ppr(d, d.para), "rPr", PPR);
        int rc = e.apply(d, mark);
        if (rc < 0) return rc;
        for (Element r : kids(d.para, "r")) e.apply(d, r);
        return 0;
    }

    private static int onRun(int id, RunEdit e) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.run == null) return E_CURRENT;
        return e.apply(d, d.run);
    }

    // The rPr of a paragraph mark is passed itself; a run gives its rPr.
    private static Element rp(Doc d, Element r) {
        return "rPr".equals(r.getLocalName()) ? r : rpr(d, r);
    }

    private static RunEdit setFont(String font) {
        return (d, r) -> {
            Element f = child(d, rp(d, r), "rFonts", RPR);
            for (String a : new String[] {"ascii", "hAnsi", "cs", "eastAsia"}) wattr(f, a, font);
            return 0;
        };
    }

    private static RunEdit setSize(int points) {
        return (d, r) -> {
            if (points <= 0 || points > 1638) return E_ARG;
            val(d, rp(d, r), "sz", RPR, Integer.toString(points * 2));
            val(d, rp(d, r), "szCs", RPR, Integer.toString(points * 2));
            return 0;
        };
    }

    private static RunEdit setColor(String color) {
        return (d, r) -> {
            if (!color.matches("[0-9A-Fa-f]{6}|auto")) return E_ARG;
            val(d, rp(d, r), "color", RPR, color);
            return 0;
        };
    }

    private static RunEdit setFlag(String name, int on) {
        return (d, r) -> {
            Element p = rp(d, r);
            Element k = kid(p, name);
            if (on != 0 && k == null) child(d, p, name, RPR);
            if (on == 0 && k != null) p.removeChild(k);
            return 0;
        };
    }

    public static int setPRFonts(int id, String font) { return eachRun(id, setFont(font)); }
    public static int setPSz(int id, int size) { return eachRun(id, setSize(size)); }
    public static int setPColor(int id, String color) { return eachRun(id, setColor(color)); }
    public static int setPB(int id, int on) { return eachRun(id, setFlag("b", on)); }
    public static int setPI(int id, int on) { return eachRun(id, setFlag("i", on)); }

    private static int onPara(int id, String name, String value, String... allowed) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        String v = value.toLowerCase();
        if (!Arrays.asList(allowed).contains(v)) return E_ARG;
        val(d, ppr(d, d.para), name, PPR, v);
        return 0;
    }

    public static int setPJc(int id, String word) {
        return onPara(id, "jc", word, "left", "center", "right", "both", "distribute");
    }

    public static int setPValign(int id, String word) {
        return onPara(id, "textAlignment", word, "top", "center", "baseline", "bottom", "auto");
    }

    // Indentation in twips: left, right, firstline or hanging.
    public static int setPInd(int id, String word, int twips) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        String k = word.toLowerCase();
        String a = k.equals("firstline") ? "firstLine" : k;
        if (!Arrays.asList("left", "right", "firstLine", "hanging").contains(a) || twips < 0) return E_ARG;
        wattr(child(d, ppr(d, d.para), "ind", PPR), a, Integer.toString(twips));
        return 0;
    }

    // Spacing in twips: before, after or line.
    public static int setPSpacing(int id, String word, int twips) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        String k = word.toLowerCase();
        if (!Arrays.asList("before", "after", "line").contains(k) || twips < 0) return E_ARG;
        wattr(child(d, ppr(d, d.para), "spacing", PPR), k, Integer.toString(twips));
        return 0;
    }

    private static int shade(Element shd, String pattern, String color, String fill) {
        String p = pattern.isEmpty() ? "clear" : pattern;
        if (!p.matches("[A-Za-z0-9]+")) return E_ARG;
        wattr(shd, "val", p);
        wattr(shd, "color", color.isEmpty() ? "auto" : color);
        wattr(shd, "fill", fill.isEmpty() ? "auto" : fill);
        return 0;
    }

    // Shading: pattern, pattern colour and fill colour.
    public static int setParaShd(int id, String pattern, String color, String fill) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        return shade(child(d, ppr(d, d.para), "shd", PPR), pattern, color, fill);
    }

    // Text runs ----------------------------------------------------------

    public static int addTextToRun(int id, String text, int newrun) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (d.para == null) return E_CURRENT;
        if (newrun != 0 || d.run == null) d.run = newRun(d, d.para);
        addText(d, d.run, text);
        return 0;
    }

    public static int addTabToRun(int id) { return onRun(id, (d, r) -> { r.appendChild(w(d, "tab")); return 0; }); }
    public static int addCr(int id) { return onRun(id, (d, r) -> { r.appendChild(w(d, "cr")); return 0; }); }

    // A symbol character: its font and hexadecimal code.
    public static int addSymbol(int id, String font, String hex) {
        if (!hex.matches("[0-9A-Fa-f]{1,4}")) return E_ARG;
        return onRun(id, (d, r) -> {
            Element s = w(d, "sym");
            wattr(s, "font", font);
            wattr(s, "char", hex.toUpperCase());
            r.appendChild(s);
            return 0;
        });
    }

    // Adds count copies of the character whose hexadecimal code is hex.
    public static int addUnicodeChar(int id, String hex, int count) {
        int cp;
        try {
            cp = Integer.parseInt(hex, 16);
        } catch (NumberFormatException e) {
            return E_ARG;
        }
        if (!Character.isValidCodePoint(cp) || count < 0 || count > 10000) return E_ARG;
        String s = new String(Character.toChars(cp)).repeat(count);
        return onRun(id, (d, r) -> { addText(d, r, s); return 0; });
    }

    public static int setRRFonts(int id, String font) { return onRun(id, setFont(font)); }
    public static int setRSz(int id, int size) { return onRun(id, setSize(size)); }
    public static int setRColor(int id, String color) { return onRun(id, setColor(color)); }
    public static int setRB(int id, int on) { return onRun(id, setFlag("b", on)); }
    public static int setRI(int id, int on) { return onRun(id, setFlag("i", on)); }
    public static int setRStrikeout(int id, int on) { return onRun(id, setFlag("strike", on)); }

    private static int runWord(int id, String name, String value, String... allowed) {
        if (!Arrays.asList(allowed).contains(value)) return E_ARG;
        return onRun(id, (d, r) -> { val(d, rpr(d, r), name, RPR, value); return 0; });
    }

    public static int setRUnderline(int id, String word) {
        return runWord(id, "u", word, "single", "words", "double", "thick", "dotted", "dash", "dotDash",
                "dotDotDash", "wave", "none");
    }

    // caps, smallcaps or none.
    public static int setRCaps(int id, String word) {
        String k = word.toLowerCase();
        if (!k.equals("caps") && !k.equals("smallcaps") && !k.equals("none")) return E_ARG;
        return onRun(id, (d, r) -> {
            setFlag("caps", k.equals("caps") ? 1 : 0).apply(d, r);
            setFlag("smallCaps", k.equals("smallcaps") ? 1 : 0).apply(d, r);
            return 0;
        });
    }

    public static int setRValign(int id, String word) {
        return runWord(id, "vertAlign", word.toLowerCase(), "baseline", "superscript", "subscript");
    }

    public static int setRunHightlight(int id, String color) {
        return runWord(id, "highlight", color, "black", "blue", "cyan", "green", "magenta", "red", "yellow",
                "white", "darkBlue", "darkCyan", "darkGreen", "darkMagenta", "darkRed", "darkYellow",
                "darkGray", "lightGray", "none");
    }

    public static int setRunShd(int id, String pattern, String color, String fill) {
        return onRun(id, (d, r) -> shade(child(d, rpr(d, r), "shd", RPR), pattern, color, fill));
    }

    // Images -------------------------------------------------------------

    private static File resolve(String dir, String file) {
        File f = new File(file);
        return f.isAbsolute() || dir.isEmpty() ? f : new File(dir, file);
    }

    // An inline picture in a new run of p: width and height in pixels at
    // 96 per inch (-1: the image's own, or in proportion to the other).
    private static int putImage(Doc d, Element p, File f, int width, int height) {
        String name = f.getName().toLowerCase();
        String ext = name.endsWith(".png") ? "png" : name.endsWith(".jpg") || name.endsWith(".jpeg") ? "jpeg"
                : name.endsWith(".gif") ? "gif" : name.endsWith(".bmp") ? "bmp" : null;
        if (ext == null) return E_ARG;
        try {
            byte[] data = Files.readAllBytes(f.toPath());
            java.awt.image.BufferedImage img = javax.imageio.ImageIO.read(new ByteArrayInputStream(data));
            if (img == null) return E_FILE;
            int w0 = img.getWidth(), h0 = img.getHeight();
            long w = width, h = height;
            if (w <= 0 && h <= 0) { w = w0; h = h0; }
            else if (w <= 0) w = Math.round((double) w0 * h / h0);
            else if (h <= 0) h = Math.round((double) h0 * w / w0);
            long cx = w * 9525, cy = h * 9525;
            int k = d.nextPicture++;
            String part = "media/korva" + k + "." + ext;
            d.parts.put("word/" + part, data);
            ensureContentType(d, ext, "image/" + ext);
            Element rel = d.rels.createElementNS(REL, "Relationship");
            rel.setAttribute("Id", "rIdK" + k);
            rel.setAttribute("Type", IMAGE_REL);
            rel.setAttribute("Target", part);
            d.rels.getDocumentElement().appendChild(rel);
            String x = "<w:drawing xmlns:w=\"" + W + "\" xmlns:wp=\"" + WP + "\" xmlns:a=\"" + A
                    + "\" xmlns:pic=\"" + PIC + "\" xmlns:r=\"" + R + "\"><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                    + "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + k + "\" name=\"Picture " + k + "\"/>"
                    + "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                    + "<a:graphic><a:graphicData uri=\"" + PIC + "\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + k
                    + "\" name=\"korva" + k + "." + ext + "\"/><pic:cNvPicPr/></pic:nvPicPr>"
                    + "<pic:blipFill><a:blip r:embed=\"rIdK" + k + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                    + "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm>"
                    + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
                    + "</wp:inline></w:drawing>";
            Node drawing = d.xml.importNode(parse(x.getBytes(StandardCharsets.UTF_8)).getDocumentElement(), true);
            Element r = newRun(d, p);
            r.appendChild(drawing);
            d.run = r;
            return 0;
        } catch (Throwable e) {
            return E_FILE;
        }
    }

    // An image from file (relative to dir): width, height, newpara not 0
    // for a paragraph of its own; link is not used (images are embedded).
    public static int addImage(int id, String dir, String file, int width, int height, int newpara, int link) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        File f = resolve(dir, file);
        if (!f.isFile()) return E_FILE;
        if (newpara != 0 || d.para == null) d.para = newParagraph(d);
        return putImage(d, d.para, f, width, height);
    }

    // Tables -------------------------------------------------------------

    private static Element table(Doc d, int t) {
        return d != null && t >= 0 && t < d.tables.size() ? d.tables.get(t) : null;
    }

    // The rows of the table last asked for, kept: a table is filled one
    // cell per call, and finding row r afresh each time would make filling
    // a long table quadratic. Dropped when rows are added or removed and
    // when documents are closed.
    private static Element rowsOf;
    private static List<Element> rowsKept;

    private static List<Element> rows(Element t) {
        if (t != rowsOf) {
            rowsKept = kids(t, "tr");
            rowsOf = t;
        }
        return rowsKept;
    }

    private static void rowsChanged() {
        rowsOf = null;
        rowsKept = null;
    }

    private static Element row(Element t, int r) {
        if (t == null) return null;
        List<Element> rs = rows(t);
        return r >= 1 && r <= rs.size() ? rs.get(r - 1) : null;
    }

    private static Element cell(Element t, int r, int c) {
        Element rw = row(t, r);
        if (rw == null) return null;
        List<Element> cs = kids(rw, "tc");
        return c >= 1 && c <= cs.size() ? cs.get(c - 1) : null;
    }

    private static Element newCell(Doc d) {
        Element c = w(d, "tc");
        c.appendChild(w(d, "p"));
        return c;
    }

    private static void setBorders(Doc d, Element t, boolean on) {
        Element b = child(d, props(d, t, "tblPr"), "tblBorders", TBLPR);
        for (String s : BORDERS) {
            Element e = child(d, b, s, BORDERS);
            wattr(e, "val", on ? "single" : "nil");
            if (on) {
                wattr(e, "sz", "4");
                wattr(e, "space", "0");
                wattr(e, "color", "auto");
            }
        }
    }

    // A table of rows x cols; inbody not 0 places it at the end of the
    // body (0 keeps it apart, to be put into a cell); border not 0 gives
    // it single lines.
    public static int newTable(int id, int rows, int cols, int width, int inbody, int border) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (rows < 1 || cols < 1 || (long) rows * cols > 1000000) return E_ARG;
        Element t = w(d, "tbl");
        Element pr = props(d, t, "tblPr");
        Element tw = child(d, pr, "tblW", TBLPR);
        wattr(tw, "w", width > 0 ? Integer.toString(width) : "0");
        wattr(tw, "type", width > 0 ? "dxa" : "auto");
        setBorders(d, t, border != 0);
        Element grid = w(d, "tblGrid");
        t.appendChild(grid);
        for (int c = 0; c < cols; c++) grid.appendChild(w(d, "gridCol"));
        for (int r = 0; r < rows; r++) {
            Element tr = w(d, "tr");
            t.appendChild(tr);
            for (int c = 0; c < cols; c++) tr.appendChild(newCell(d));
        }
        if (inbody != 0) {
            d.body.insertBefore(t, bodySect(d));
            d.partsKept = null;
        }
        d.tables.add(t);
        d.para = null;
        d.run = null;
        return d.tables.size() - 1;
    }

    public static int getRowCount(int id, int t) {
        Element x = table(get(id), t);
        return x == null ? E_CELL : kids(x, "tr").size();
    }

    public static int getColumnCount(int id, int t, int r) {
        Element x = row(table(get(id), t), r);
        return x == null ? E_CELL : kids(x, "tc").size();
    }

    public static int getWritableWidthTwips(int id) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        Element s = bodySect(d);
        int w = 12240, l = 1440, r = 1440;
        try {
            Element p = s == null ? null : kid(s, "pgSz");
            if (p != null && p.hasAttributeNS(W, "w")) w = Integer.parseInt(p.getAttributeNS(W, "w"));
            Element m = s == null ? null : kid(s, "pgMar");
            if (m != null && m.hasAttributeNS(W, "left")) l = Integer.parseInt(m.getAttributeNS(W, "left"));
            if (m != null && m.hasAttributeNS(W, "right")) r = Integer.parseInt(m.getAttributeNS(W, "right"));
        } catch (NumberFormatException e) {
            return E_ARG;
        }
        return w - l - r;
    }

    // "count": the number of tables; "rows:T", "cols:T" and "name:T" of
    // table T. Null for anything else.
    public static String getTableInfo(int id, String key) {
        Doc d = get(id);
        if (d == null) return null;
        if (key.equals("count")) return Integer.toString(d.tables.size());
        int colon = key.indexOf(':');
        if (colon < 0) return null;
        Element t;
        try {
            t = table(d, Integer.parseInt(key.substring(colon + 1)));
        } catch (NumberFormatException e) {
            return null;
        }
        if (t == null) return null;
        switch (key.substring(0, colon)) {
            case "rows": return Integer.toString(kids(t, "tr").size());
            case "cols": return Integer.toString(kids(t, "tr").isEmpty() ? 0 : kids(kids(t, "tr").get(0), "tc").size());
            case "name": {
                Element c = kid(props(d, t, "tblPr"), "tblCaption");
                return c == null ? "" : c.getAttributeNS(W, "val");
            }
            default: return null;
        }
    }

    // count rows after row r (0: before the first), shaped like row r.
    public static int addRowAfter(int id, int t, int r, int count) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        List<Element> rs = kids(x, "tr");
        if (r < 0 || r > rs.size() || count < 1 || count > 100000) return E_ARG;
        Element model = rs.get(Math.max(r, 1) - 1);
        Node before = r < rs.size() ? rs.get(r) : null;
        for (int i = 0; i < count; i++) {
            Element nr = w(d, "tr");
            Element trpr = kid(model, "trPr");
            if (trpr != null) nr.appendChild(trpr.cloneNode(true));
            for (Element c : kids(model, "tc")) {
                Element nc = newCell(d);
                Element tcpr = kid(c, "tcPr");
                if (tcpr != null) nc.insertBefore(tcpr.cloneNode(true), nc.getFirstChild());
                nr.appendChild(nc);
            }
            x.insertBefore(nr, before);
        }
        rowsChanged();
        return 0;
    }

    public static int addRowBefore(int id, int t, int r, int count) {
        Element x = table(get(id), t);
        if (x == null) return E_CELL;
        if (r < 1) return E_ARG;
        return addRowAfter(id, t, r - 1, count);
    }

    public static int rmRow(int id, int t, int r) {
        Element x = table(get(id), t);
        Element rw = row(x, r);
        if (rw == null) return E_CELL;
        if (kids(x, "tr").size() == 1) return E_ARG;
        x.removeChild(rw);
        rowsChanged();
        return 0;
    }

    // A column after column c (0: before the first) in every row.
    public static int addColumn(int id, int t, int c) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        for (Element r : kids(x, "tr"))
            if (c < 0 || c > kids(r, "tc").size()) return E_ARG;
        for (Element r : kids(x, "tr")) {
            List<Element> cs = kids(r, "tc");
            r.insertBefore(newCell(d), c < cs.size() ? cs.get(c) : null);
        }
        Element g = kid(x, "tblGrid");
        if (g != null) g.appendChild(w(d, "gridCol"));
        return 0;
    }

    public static int rmColumn(int id, int t, int c) {
        Element x = table(get(id), t);
        if (x == null) return E_CELL;
        for (Element r : kids(x, "tr")) {
            int n = kids(r, "tc").size();
            if (c < 1 || c > n || n == 1) return E_CELL;
        }
        for (Element r : kids(x, "tr")) r.removeChild(kids(r, "tc").get(c - 1));
        Element g = kid(x, "tblGrid");
        if (g != null && !kids(g, "gridCol").isEmpty()) g.removeChild(kids(g, "gridCol").get(0));
        return 0;
    }

    // A cell after cell c (0: before the first) of row r, holding text.
    public static int addCell(int id, int t, int r, int c, String text) {
        Doc d = get(id);
        Element x = row(table(d, t), r);
        if (x == null) return E_CELL;
        List<Element> cs = kids(x, "tc");
        if (c < 0 || c > cs.size()) return E_ARG;
        Element nc = newCell(d);
        x.insertBefore(nc, c < cs.size() ? cs.get(c) : null);
        if (!text.isEmpty()) addText(d, newRun(d, kid(nc, "p")), text);
        return 0;
    }

    public static int rmCell(int id, int t, int r, int c) {
        Element x = row(table(get(id), t), r);
        if (x == null) return E_CELL;
        List<Element> cs = kids(x, "tc");
        if (c < 1 || c > cs.size()) return E_CELL;
        if (cs.size() == 1) return E_ARG;
        x.removeChild(cs.get(c - 1));
        return 0;
    }

    // Empties a cell to one paragraph without runs.
    private static Element clearCell(Doc d, Element c) {
        for (Node n = c.getFirstChild(); n != null; ) {
            Node next = n.getNextSibling();
            if (!(n instanceof Element) || !"tcPr".equals(n.getLocalName())) c.removeChild(n);
            n = next;
        }
        Element p = w(d, "p");
        c.appendChild(p);
        return p;
    }

    private static Element lastParagraph(Doc d, Element c) {
        List<Element> ps = kids(c, "p");
        if (!ps.isEmpty()) return ps.get(ps.size() - 1);
        Element p = w(d, "p");
        c.appendChild(p);
        return p;
    }

    // Writes text into a cell: append 0 replaces what the cell held, not
    // 0 adds to its last paragraph; newpara (the last argument) 0 with
    // append adds a paragraph of its own.
    public static int modCell(int id, int t, int r, int c, int append, String text, int keep) {
        Doc d = get(id);
        Element x = cell(table(d, t), r, c);
        if (x == null) return E_CELL;
        Element p = append == 0 ? clearCell(d, x) : lastParagraph(d, x);
        d.para = p;
        d.run = newRun(d, p);
        addText(d, d.run, text);
        return 0;
    }

    public static int addImageToCell(int id, int t, int r, int c, int append, int newpara, String dir,
                                     String file, int width, int height, int link) {
        Doc d = get(id);
        Element x = cell(table(d, t), r, c);
        if (x == null) return E_CELL;
        File f = resolve(dir, file);
        if (!f.isFile()) return E_FILE;
        Element p = append == 0 ? clearCell(d, x) : newpara != 0 ? (Element) x.appendChild(w(d, "p"))
                : lastParagraph(d, x);
        d.para = p;
        return putImage(d, p, f, width, height);
    }

    // Puts a copy of table inner into cell (r, c) of table t; replace not 0
    // empties the cell first.
    public static int addTableToCell(int id, int t, int r, int c, int inner, int replace, int keep) {
        Doc d = get(id);
        Element x = cell(table(d, t), r, c);
        Element in = table(d, inner);
        if (x == null || in == null || inner == t) return E_CELL;
        if (replace != 0) clearCell(d, x).getParentNode().removeChild(lastParagraph(d, x));
        x.appendChild(in.cloneNode(true));
        // A cell ends with a paragraph.
        x.appendChild(w(d, "p"));
        d.para = null;
        d.run = null;
        return 0;
    }

    private static Element tblPr(Doc d, Element t) { return props(d, t, "tblPr"); }

    private static int width(Doc d, Element e, String unit, int w) {
        String u = unit.toLowerCase();
        if (!Arrays.asList("auto", "pct", "dxa", "nil").contains(u) || w < 0) return E_ARG;
        wattr(e, "w", Integer.toString(w));
        wattr(e, "type", u);
        return 0;
    }

    // Width: "auto", "pct" (fiftieths of a percent) or "dxa" (twips).
    public static int setTableWidth(int id, int t, String unit, int w) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        return width(d, child(d, tblPr(d, x), "tblW", TBLPR), unit, w);
    }

    public static int setJc(int id, int t, String word) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        String k = word.toLowerCase();
        if (!Arrays.asList("left", "center", "right").contains(k)) return E_ARG;
        val(d, tblPr(d, x), "jc", TBLPR, k);
        return 0;
    }

    public static int setTblInd(int id, int t, String unit, int w) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        return width(d, child(d, tblPr(d, x), "tblInd", TBLPR), unit, w);
    }

    // Cell margin of one side (top, left, bottom, right) in a unit.
    public static int setTblCellMargin(int id, int t, String side, String unit, int w) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        String s = side.toLowerCase();
        List<String> order = Arrays.asList("top", "left", "bottom", "right");
        if (!order.contains(s)) return E_ARG;
        return width(d, child(d, child(d, tblPr(d, x), "tblCellMar", TBLPR), s, order), unit, w);
    }

    public static int setCellSpacing(int id, int t, String unit, int w) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        return width(d, child(d, tblPr(d, x), "tblCellSpacing", TBLPR), unit, w);
    }

    // fixed or autofit.
    public static int setLayout(int id, int t, String word) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        String k = word.toLowerCase();
        if (!k.equals("fixed") && !k.equals("autofit")) return E_ARG;
        wattr(child(d, tblPr(d, x), "tblLayout", TBLPR), "type", k);
        return 0;
    }

    public static int setTableName(int id, int t, String name) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        val(d, tblPr(d, x), "tblCaption", TBLPR, name);
        return 0;
    }

    // One border (top, left, bottom, right, insideH, insideV) of a table:
    // its colour (empty: auto), size in eighths of a point (0: 4), space
    // and shadow (-1: left out), and its style, last.
    public static int setTableBorder(int id, int t, String side, String color, int size, int space,
                                     int shadow, String style) {
        Doc d = get(id);
        Element x = table(d, t);
        if (x == null) return E_CELL;
        if (!BORDERS.contains(side) || !style.matches("[A-Za-z0-9]+")) return E_ARG;
        if (!color.isEmpty() && !color.matches("[0-9A-Fa-f]{6}|auto")) return E_ARG;
        Element e = child(d, child(d, tblPr(d, x), "tblBorders", TBLPR), side, BORDERS);
        wattr(e, "val", style);
        wattr(e, "color", color.isEmpty() ? "auto" : color);
        wattr(e, "sz", Integer.toString(size > 0 ? size : 4));
        if (space >= 0) wattr(e, "space", Integer.toString(space));
        if (shadow >= 0) wattr(e, "shadow", shadow != 0 ? "1" : "0");
        return 0;
    }

    private static int rowFlag(int id, int t, int r, String name, int on) {
        Doc d = get(id);
        Element x = row(table(d, t), r);
        if (x == null) return E_CELL;
        Element p = props(d, x, "trPr");
        Element k = kid(p, name);
        if (on != 0 && k == null) child(d, p, name, TRPR);
        if (on == 0 && k != null) p.removeChild(k);
        return 0;
    }

    public static int setRowCantSplit(int id, int t, int r, int on) { return rowFlag(id, t, r, "cantSplit", on); }
    public static int setRowHeader(int id, int t, int r, int on) { return rowFlag(id, t, r, "tblHeader", on); }

    public static int setRowJc(int id, int t, int r, String word) {
        Doc d = get(id);
        Element x = row(table(d, t), r);
        if (x == null) return E_CELL;
        String k = word.toLowerCase();
        if (!Arrays.asList("left", "center", "right").contains(k)) return E_ARG;
        val(d, props(d, x, "trPr"), "jc", TRPR, k);
        return 0;
    }

    // Removes one border side (top, left, bottom, right) from every cell
    // of row r.
    public static int rmRowBorder(int id, int t, int r, String side) {
        Doc d = get(id);
        Element x = row(table(d, t), r);
        if (x == null) return E_CELL;
        String s = side.toLowerCase();
        List<String> order = Arrays.asList("top", "left", "bottom", "right");
        if (!order.contains(s)) return E_ARG;
        for (Element c : kids(x, "tc")) {
            Element b = child(d, child(d, props(d, c, "tcPr"), "tcBorders", TCPR), s, order);
            wattr(b, "val", "nil");
        }
        return 0;
    }

    // Cells --------------------------------------------------------------
    //
    // A cell is addressed by its row and its place among the row's cells
    // (a cell merged across columns counts once). Text settings with a
    // last flag not 0 act on every run of the cell, with 0 on its last run.

    private interface CellEdit {
        int apply(Doc d, Element c);
    }

    private static int onCell(int id, int t, int r, int c, CellEdit e) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        Element x = cell(table(d, t), r, c);
        if (x == null) return E_CELL;
        return e.apply(d, x);
    }

    private static List<Element> cellRuns(Element c) {
        List<Element> runs = new ArrayList<>();
        for (Element p : kids(c, "p")) runs.addAll(kids(p, "r"));
        return runs;
    }

    private static int onCellRuns(int id, int t, int r, int c, int all, RunEdit e) {
        return onCell(id, t, r, c, (d, x) -> {
            List<Element> runs = cellRuns(x);
            if (runs.isEmpty()) return 0;
            for (Element run : all != 0 ? runs : runs.subList(runs.size() - 1, runs.size())) {
                int rc = e.apply(d, run);
                if (rc < 0) return rc;
            }
            return 0;
        });
    }

    private static int span(Element c) {
        Element pr = kid(c, "tcPr");
        Element g = pr == null ? null : kid(pr, "gridSpan");
        try {
            return g == null ? 1 : Math.max(1, Integer.parseInt(g.getAttributeNS(W, "val")));
        } catch (NumberFormatException e) {
            return 1;
        }
    }

    // Moves the paragraphs holding text from cell from into cell to.
    private static void moveText(Doc d, Element from, Element to) {
        for (Element p : kids(from, "p")) {
            if (text(p).isEmpty() && kids(p, "r").stream().noneMatch(r -> kid(r, "drawing") != null)) continue;
            to.appendChild(p);
        }
        if (kids(from, "p").isEmpty() && kids(from, "tbl").isEmpty()) from.appendChild(w(d, "p"));
        // A cell that gave paragraphs drops an empty first one it had.
        List<Element> ps = kids(to, "p");
        if (ps.size() > 1 && text(ps.get(0)).isEmpty() && kids(ps.get(0), "r").isEmpty()) to.removeChild(ps.get(0));
    }

    // Merges cell c of row r with the span - 1 cells after it; keep not 0
    // moves their texts into the merged cell.
    public static int setCellColSpan(int id, int t, int r, int c, int span, int keep) {
        Doc d = get(id);
        Element rw = row(table(d, t), r);
        if (rw == null) return E_CELL;
        List<Element> cs = kids(rw, "tc");
        if (c < 1 || c > cs.size()) return E_CELL;
        if (span < 1 || c - 1 + span > cs.size()) return E_ARG;
        Element first = cs.get(c - 1);
        int grid = 0;
        for (int k = c - 1; k < c - 1 + span; k++) grid += span(cs.get(k));
        for (int k = c; k < c - 1 + span; k++) {
            Element other = cs.get(k);
            if (keep != 0) moveText(d, other, first);
            rw.removeChild(other);
        }
        Element pr = props(d, first, "tcPr");
        if (grid > 1) val(d, pr, "gridSpan", TCPR, Integer.toString(grid));
        else if (kid(pr, "gridSpan") != null) pr.removeChild(kid(pr, "gridSpan"));
        return 0;
    }

    // Merges cell c of row r with the cells at the same place in the
    // span - 1 rows below; their texts move into the top cell.
    public static int setCellRowSpan(int id, int t, int r, int c, int span) {
        Doc d = get(id);
        Element x = table(d, t);
        Element top = cell(x, r, c);
        if (top == null) return E_CELL;
        if (span < 1 || r - 1 + span > kids(x, "tr").size()) return E_ARG;
        List<Element> below = new ArrayList<>();
        for (int k = r + 1; k < r + span; k++) {
            Element b = cell(x, k, c);
            if (b == null) return E_CELL;
            below.add(b);
        }
        if (span == 1) return 0;
        val(d, props(d, top, "tcPr"), "vMerge", TCPR, "restart");
        for (Element b : below) {
            moveText(d, b, top);
            Element v = child(d, props(d, b, "tcPr"), "vMerge", TCPR);
            if (v.hasAttributeNS(W, "val")) v.removeAttributeNS(W, "val");
        }
        return 0;
    }

    // Merges the block of rows x cols cells whose top left is (r, c).
    public static int setCellSpan(int id, int t, int r, int c, int rows, int cols) {
        Doc d = get(id);
        Element x = table(d, t);
        if (cell(x, r, c) == null) return E_CELL;
        if (rows < 1 || cols < 1 || r - 1 + rows > kids(x, "tr").size()) return E_ARG;
        for (int k = r; k < r + rows; k++) {
            Element rw = row(x, k);
            if (c - 1 + cols > kids(rw, "tc").size()) return E_ARG;
        }
        for (int k = r; k < r + rows; k++) {
            int rc = setCellColSpan(id, t, k, c, cols, 1);
            if (rc < 0) return rc;
        }
        return setCellRowSpan(id, t, r, c, rows);
    }

    // Width: "auto", "pct" (fiftieths of a percent), "dxa" (twips) or "nil".
    public static int setCellWidth(int id, int t, int r, int c, String unit, int w) {
        return onCell(id, t, r, c, (d, x) -> width(d, child(d, props(d, x, "tcPr"), "tcW", TCPR), unit, w));
    }

    // The width in twips: as set in twips, a percentage of the page's
    // writable width, or 0 when the cell has none (it fits its content).
    public static int getCellWidth(int id, int t, int r, int c) {
        return onCell(id, t, r, c, (d, x) -> {
            Element pr = kid(x, "tcPr");
            Element tw = pr == null ? null : kid(pr, "tcW");
            if (tw == null) return 0;
            try {
                int w = Integer.parseInt(tw.getAttributeNS(W, "w"));
                String type = tw.getAttributeNS(W, "type");
                if (type.equals("dxa") || type.isEmpty()) return w;
                if (type.equals("pct")) return (int) ((long) getWritableWidthTwips(id) * w / 5000);
                return 0;
            } catch (NumberFormatException e) {
                return 0;
            }
        });
    }

    // A line break at the end of the cell's last paragraph.
    public static int addLinebreakToCell(int id, int t, int r, int c) {
        return onCell(id, t, r, c, (d, x) -> {
            Element p = lastParagraph(d, x);
            List<Element> runs = kids(p, "r");
            Element run = runs.isEmpty() ? newRun(d, p) : runs.get(runs.size() - 1);
            run.appendChild(w(d, "br"));
            d.para = p;
            d.run = run;
            return 0;
        });
    }

    private static int jc(Doc d, Element p, String word) {
        String k = word.toLowerCase();
        if (k.equals("justify") || k.equals("both")) k = "both";
        else if (!Arrays.asList("left", "center", "right", "distribute").contains(k)) return E_ARG;
        val(d, ppr(d, p), "jc", PPR, k);
        return 0;
    }

    // The horizontal alignment of the cell's contents: every paragraph in it.
    public static int modCellJc(int id, int t, int r, int c, String word) {
        return onCell(id, t, r, c, (d, x) -> {
            for (Element p : kids(x, "p")) {
                int rc = jc(d, p, word);
                if (rc < 0) return rc;
            }
            return 0;
        });
    }

    // The alignment of the cell's last paragraph (the text written last).
    public static int modCellPjc(int id, int t, int r, int c, String word) {
        return onCell(id, t, r, c, (d, x) -> jc(d, lastParagraph(d, x), word));
    }

    // top, center or bottom.
    public static int setCellValign(int id, int t, int r, int c, String word) {
        String k = word.toLowerCase();
        if (!Arrays.asList("top", "center", "bottom").contains(k)) return E_ARG;
        return onCell(id, t, r, c, (d, x) -> {
            val(d, props(d, x, "tcPr"), "vAlign", TCPR, k);
            return 0;
        });
    }

    // A number text in a display format %[-][0]w.d followed by f or e,
    // and c for thousands separators with f; null when the format is not
    // one of these or text is not a number.
    static String formatNumber(String format, String text) {
        java.util.regex.Matcher m = java.util.regex.Pattern.compile("%(-?)(0?)(\\d*)\\.(\\d+)([fe])(c?)")
                .matcher(format);
        if (!m.matches() || (m.group(6).length() > 0 && m.group(5).equals("e"))) return null;
        double x;
        try {
            x = Double.parseDouble(text.trim().replace(",", ""));
        } catch (NumberFormatException e) {
            return null;
        }
        if (Double.isNaN(x) || Double.isInfinite(x)) return null;
        String f = "%" + (m.group(6).isEmpty() ? "" : ",") + "." + m.group(4) + m.group(5);
        return String.format(java.util.Locale.ROOT, f, x);
    }

    // Rewrites the cell's number in a display format (see formatNumber),
    // keeping the properties of its first run.
    public static int setCellNFormat(int id, int t, int r, int c, String format) {
        return onCell(id, t, r, c, (d, x) -> {
            String out = formatNumber(format, text(x));
            if (out == null) return E_ARG;
            List<Element> runs = cellRuns(x);
            Node rp = runs.isEmpty() || kid(runs.get(0), "rPr") == null ? null
                    : kid(runs.get(0), "rPr").cloneNode(true);
            List<Element> ps = kids(x, "p");
            Node pp = ps.isEmpty() || kid(ps.get(0), "pPr") == null ? null : kid(ps.get(0), "pPr").cloneNode(true);
            Element p = clearCell(d, x);
            if (pp != null) p.appendChild(pp);
            Element run = w(d, "r");
            p.appendChild(run);
            if (rp != null) run.appendChild(rp);
            addText(d, run, out);
            return 0;
        });
    }

    public static int setCellFont(int id, int t, int r, int c, String font, int all) {
        return onCellRuns(id, t, r, c, all, setFont(font));
    }

    public static int setCellColor(int id, int t, int r, int c, String color, int all) {
        return onCellRuns(id, t, r, c, all, setColor(color));
    }

    public static int setCellSize(int id, int t, int r, int c, int size, int all) {
        if (size <= 0 || size > 1638) return E_ARG;
        return onCellRuns(id, t, r, c, all, setSize(size));
    }

    public static int setCellBold(int id, int t, int r, int c, int on, int all) {
        return onCellRuns(id, t, r, c, all, setFlag("b", on));
    }

    public static int setCellItalic(int id, int t, int r, int c, int on, int all) {
        return onCellRuns(id, t, r, c, all, setFlag("i", on));
    }

    public static int setCellStrikeout(int id, int t, int r, int c, int on, int all) {
        return onCellRuns(id, t, r, c, all, setFlag("strike", on));
    }

    // baseline, superscript or subscript.
    public static int setCellTextValign(int id, int t, int r, int c, String word, int all) {
        String k = word.toLowerCase();
        if (!Arrays.asList("baseline", "superscript", "subscript").contains(k)) return E_ARG;
        return onCellRuns(id, t, r, c, all, (d, run) -> { val(d, rpr(d, run), "vertAlign", RPR, k); return 0; });
    }

    public static int setCellUnderline(int id, int t, int r, int c, String word, int all) {
        if (!Arrays.asList("single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave",
                "none").contains(word)) return E_ARG;
        return onCellRuns(id, t, r, c, all, (d, run) -> { val(d, rpr(d, run), "u", RPR, word); return 0; });
    }

    // caps, smallcaps or none.
    public static int setCellCaps(int id, int t, int r, int c, String word, int all) {
        String k = word.toLowerCase();
        if (!k.equals("caps") && !k.equals("smallcaps") && !k.equals("none")) return E_ARG;
        return onCellRuns(id, t, r, c, all, (d, run) -> {
            setFlag("caps", k.equals("caps") ? 1 : 0).apply(d, run);
            setFlag("smallCaps", k.equals("smallcaps") ? 1 : 0).apply(d, run);
            return 0;
        });
    }

    // Shading (pattern, its colour, fill colour) of the cell when cell is
    // not 0, else of the runs of its text.
    public static int setCellShd(int id, int t, int r, int c, String pattern, String color, String fill, int cell) {
        return onCell(id, t, r, c, (d, x) -> {
            if (cell != 0) return shade(child(d, props(d, x, "tcPr"), "shd", TCPR), pattern, color, fill);
            for (Element run : cellRuns(x)) {
                int rc = shade(child(d, rpr(d, run), "shd", RPR), pattern, color, fill);
                if (rc < 0) return rc;
            }
            return 0;
        });
    }

    // One border side (top, left, bottom, right, or all) of the cell: its
    // style, colour (empty: auto) and size in eighths of a point (-1: 4).
    public static int setCellBorder(int id, int t, int r, int c, String side, String style, String color,
                                    int size) {
        List<String> order = Arrays.asList("top", "left", "bottom", "right");
        String s = side.toLowerCase();
        if (!order.contains(s) && !s.equals("all")) return E_ARG;
        if (!style.matches("[A-Za-z0-9]+")) return E_ARG;
        if (!color.isEmpty() && !color.matches("[0-9A-Fa-f]{6}|auto")) return E_ARG;
        if (size < -1 || size == 0 || size > 96) return E_ARG;
        return onCell(id, t, r, c, (d, x) -> {
            Element b = child(d, props(d, x, "tcPr"), "tcBorders", TCPR);
            for (String k : s.equals("all") ? order : List.of(s)) {
                Element e = child(d, b, k, order);
                wattr(e, "val", style);
                wattr(e, "color", color.isEmpty() ? "auto" : color);
                wattr(e, "sz", Integer.toString(size < 0 ? 4 : size));
            }
            return 0;
        });
    }

    // A table at the end of the body from values, the cells' texts in one
    // text, row after row, cols in a row, separated by sep (empty: runs of
    // blanks). colnames (when given) make a header row, rownames a first
    // column of labels; a value "." or empty is written as missing (empty:
    // "."), numbers in format when it is not empty (see formatNumber);
    // border not 0 draws single lines. The flags hasCol and hasRow say
    // whether the lists were asked for. Answers the new table's id.
    public static int tableAddMatrix(int id, int cols, String values, int hasCol, String[] colnames, int hasRow,
                                     String[] rownames, String format, String missing, int border, String sep) {
        Doc d = get(id);
        if (d == null) return E_DOC;
        if (cols < 1) return E_ARG;
        String v = sep.isEmpty() ? values.trim() : values;
        String[] cells = v.isEmpty() ? new String[0]
                : sep.isEmpty() ? v.split(" +") : v.split(java.util.regex.Pattern.quote(sep), -1);
        if (cells.length == 0 || cells.length % cols != 0) return E_ARG;
        int rows = cells.length / cols;
        boolean h = hasCol != 0 && colnames != null, lab = hasRow != 0 && rownames != null;
        if (h && colnames.length != cols) return E_ARG;
        if (lab && rownames.length != rows) return E_ARG;
        if (!format.isEmpty() && formatNumber(format, "0") == null) return E_ARG;
        int t = newTable(id, rows + (h ? 1 : 0), cols + (lab ? 1 : 0), -1, 1, border);
        if (t < 0) return t;
        int dr = h ? 1 : 0, dc = lab ? 1 : 0;
        if (h) for (int j = 0; j < cols; j++) modCell(id, t, 1, j + 1 + dc, 0, colnames[j].trim(), 1);
        if (lab) for (int i = 0; i < rows; i++) modCell(id, t, i + 1 + dr, 1, 0, rownames[i].trim(), 1);
        for (int i = 0; i < rows; i++) {
            for (int j = 0; j < cols; j++) {
                String s = cells[i * cols + j].trim();
                String out;
                if (s.isEmpty() || s.equals(".")) out = missing.isEmpty() ? "." : missing;
                else if (format.isEmpty()) out = s;
                else {
                    out = formatNumber(format, s);
                    if (out == null) out = s;
                }
                modCell(id, t, i + 1 + dr, j + 1 + dc, 0, out, 1);
            }
        }
        d.para = null;
        d.run = null;
        return t;
    }
}
