package com.korva.docx;

/**
 * A recording document writer for the tests: every call (its method
 * name and arguments, texts in quotes) goes into a log that log() hands
 * over and clears. Int methods answer the number set by answer(); text methods the
 * text set by textAnswer() (null when none). Used by the tests of the
 * kernel's call protocol.
 */
public final class Kr2Docx {
    private static final StringBuilder LOG = new StringBuilder();
    private static int answer = 0;
    private static String textAnswer = null;

    private Kr2Docx() {}

    public static void answer(int a) { answer = a; }
    public static void textAnswer(String t) { textAnswer = t; }

    public static String log() {
        String s = LOG.toString();
        LOG.setLength(0);
        return s;
    }

    private static void put(String name, Object[] args) {
        if (LOG.length() > 0) LOG.append('\n');
        LOG.append(name).append('(');
        for (int k = 0; k < args.length; k++) {
            if (k > 0) LOG.append(", ");
            LOG.append(args[k] instanceof String ? "\"" + args[k] + "\"" : String.valueOf(args[k]));
        }
        LOG.append(')');
    }

    public static int rec(String name, Object... args) {
        put(name, args);
        return answer;
    }

    private static String text(String name, Object... args) {
        put(name, args);
        return textAnswer;
    }

    public static int newDoc() { return rec("newDoc"); }
    public static int loadDoc(String a0) { return rec("loadDoc", a0); }
    public static int saveDoc(int a0, String a1, int a2) { return rec("saveDoc", a0, a1, a2); }
    public static int zap(int a0) { return rec("zap", a0); }
    public static int closeAll() { return rec("closeAll"); }
    public static int appendDoc(int a0, String a1) { return rec("appendDoc", a0, a1); }
    public static int mergeDoc(String a0, String a1, int a2) { return rec("mergeDoc", a0, a1, a2); }
    public static int setDefaultFont(int a0, String a1) { return rec("setDefaultFont", a0, a1); }
    public static int setDefaultSize(int a0, int a1) { return rec("setDefaultSize", a0, a1); }
    public static int setDefaultColor(int a0, String a1) { return rec("setDefaultColor", a0, a1); }
    public static int setPaperSize(int a0, String a1) { return rec("setPaperSize", a0, a1); }
    public static int setPaperSize(int a0, int a1) { return rec("setPaperSize", a0, a1); }
    public static int addPageBreak(int a0) { return rec("addPageBreak", a0); }
    public static int addSectionBreak(int a0) { return rec("addSectionBreak", a0); }
    public static int getMainDocPartSize(int a0) { return rec("getMainDocPartSize", a0); }
    public static int outPara(int a0, String a1) { return rec("outPara", a0, a1); }
    public static int outPara(int a0, String a1, String a2) { return rec("outPara", a0, a1, a2); }
    public static int paraAddText(int a0, String a1, int a2, int a3) { return rec("paraAddText", a0, a1, a2, a3); }
    public static int addLineBreak(int a0) { return rec("addLineBreak", a0); }
    public static int setParaPropToText(int a0) { return rec("setParaPropToText", a0); }
    public static int setPRFonts(int a0, String a1) { return rec("setPRFonts", a0, a1); }
    public static int setPSz(int a0, int a1) { return rec("setPSz", a0, a1); }
    public static int setPColor(int a0, String a1) { return rec("setPColor", a0, a1); }
    public static int setPB(int a0, int a1) { return rec("setPB", a0, a1); }
    public static int setPI(int a0, int a1) { return rec("setPI", a0, a1); }
    public static int setPJc(int a0, String a1) { return rec("setPJc", a0, a1); }
    public static int setPValign(int a0, String a1) { return rec("setPValign", a0, a1); }
    public static int setPInd(int a0, String a1, int a2) { return rec("setPInd", a0, a1, a2); }
    public static int setPSpacing(int a0, String a1, int a2) { return rec("setPSpacing", a0, a1, a2); }
    public static int setParaShd(int a0, String a1, String a2, String a3) { return rec("setParaShd", a0, a1, a2, a3); }
    public static int addTextToRun(int a0, String a1, int a2) { return rec("addTextToRun", a0, a1, a2); }
    public static int addTabToRun(int a0) { return rec("addTabToRun", a0); }
    public static int addCr(int a0) { return rec("addCr", a0); }
    public static int addSymbol(int a0, String a1, String a2) { return rec("addSymbol", a0, a1, a2); }
    public static int addUnicodeChar(int a0, String a1, int a2) { return rec("addUnicodeChar", a0, a1, a2); }
    public static int setRRFonts(int a0, String a1) { return rec("setRRFonts", a0, a1); }
    public static int setRSz(int a0, int a1) { return rec("setRSz", a0, a1); }
    public static int setRColor(int a0, String a1) { return rec("setRColor", a0, a1); }
    public static int setRB(int a0, int a1) { return rec("setRB", a0, a1); }
    public static int setRI(int a0, int a1) { return rec("setRI", a0, a1); }
    public static int setRUnderline(int a0, String a1) { return rec("setRUnderline", a0, a1); }
    public static int setRStrikeout(int a0, int a1) { return rec("setRStrikeout", a0, a1); }
    public static int setRCaps(int a0, String a1) { return rec("setRCaps", a0, a1); }
    public static int setRValign(int a0, String a1) { return rec("setRValign", a0, a1); }
    public static int setRunHightlight(int a0, String a1) { return rec("setRunHightlight", a0, a1); }
    public static int setRunShd(int a0, String a1, String a2, String a3) { return rec("setRunShd", a0, a1, a2, a3); }
    public static int addImage(int a0, String a1, String a2, int a3, int a4, int a5, int a6) { return rec("addImage", a0, a1, a2, a3, a4, a5, a6); }
    public static int getRowCount(int a0, int a1) { return rec("getRowCount", a0, a1); }
    public static int getColumnCount(int a0, int a1, int a2) { return rec("getColumnCount", a0, a1, a2); }
    public static int getWritableWidthTwips(int a0) { return rec("getWritableWidthTwips", a0); }
    public static int addRowAfter(int a0, int a1, int a2, int a3) { return rec("addRowAfter", a0, a1, a2, a3); }
    public static int addRowBefore(int a0, int a1, int a2, int a3) { return rec("addRowBefore", a0, a1, a2, a3); }
    public static int rmRow(int a0, int a1, int a2) { return rec("rmRow", a0, a1, a2); }
    public static int addColumn(int a0, int a1, int a2) { return rec("addColumn", a0, a1, a2); }
    public static int rmColumn(int a0, int a1, int a2) { return rec("rmColumn", a0, a1, a2); }
    public static int addCell(int a0, int a1, int a2, int a3, String a4) { return rec("addCell", a0, a1, a2, a3, a4); }
    public static int rmCell(int a0, int a1, int a2, int a3) { return rec("rmCell", a0, a1, a2, a3); }
    public static int modCell(int a0, int a1, int a2, int a3, int a4, String a5, int a6) { return rec("modCell", a0, a1, a2, a3, a4, a5, a6); }
    public static int addImageToCell(int a0, int a1, int a2, int a3, int a4, int a5, String a6, String a7, int a8, int a9, int a10) { return rec("addImageToCell", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10); }
    public static int setTableWidth(int a0, int a1, String a2, int a3) { return rec("setTableWidth", a0, a1, a2, a3); }
    public static int setJc(int a0, int a1, String a2) { return rec("setJc", a0, a1, a2); }
    public static int setTblInd(int a0, int a1, String a2, int a3) { return rec("setTblInd", a0, a1, a2, a3); }
    public static int setTblCellMargin(int a0, int a1, String a2, String a3, int a4) { return rec("setTblCellMargin", a0, a1, a2, a3, a4); }
    public static int setCellSpacing(int a0, int a1, String a2, int a3) { return rec("setCellSpacing", a0, a1, a2, a3); }
    public static int setLayout(int a0, int a1, String a2) { return rec("setLayout", a0, a1, a2); }
    public static int setTableName(int a0, int a1, String a2) { return rec("setTableName", a0, a1, a2); }
    public static int setTableBorder(int a0, int a1, String a2, String a3, int a4, int a5, int a6, String a7) { return rec("setTableBorder", a0, a1, a2, a3, a4, a5, a6, a7); }
    public static int setRowCantSplit(int a0, int a1, int a2, int a3) { return rec("setRowCantSplit", a0, a1, a2, a3); }
    public static int setRowHeader(int a0, int a1, int a2, int a3) { return rec("setRowHeader", a0, a1, a2, a3); }
    public static int setRowJc(int a0, int a1, int a2, String a3) { return rec("setRowJc", a0, a1, a2, a3); }
    public static int rmRowBorder(int a0, int a1, int a2, String a3) { return rec("rmRowBorder", a0, a1, a2, a3); }
    public static int getMaxDocs() { return rec("getMaxDocs"); }
    public static int getDocInUseCount() { return rec("getDocInUseCount"); }
    public static int isDocInUse(int a0) { return rec("isDocInUse", a0); }
    public static String getMainDocPartObjectAsString(int a0, int a1) { return text("getMainDocPartObjectAsString", a0, a1); }
    public static String getTableInfo(int a0, String a1) { return text("getTableInfo", a0, a1); }
    public static int newTable(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("newTable", a0, a1, a2, a3, a4, a5); }
    public static int addTableToCell(int a0, int a1, int a2, int a3, int a4, int a5, int a6) { return rec("addTableToCell", a0, a1, a2, a3, a4, a5, a6); }
    public static int getCellWidth(int a0, int a1, int a2, int a3) { return rec("getCellWidth", a0, a1, a2, a3); }
    public static int addLinebreakToCell(int a0, int a1, int a2, int a3) { return rec("addLinebreakToCell", a0, a1, a2, a3); }
    public static int setCellColSpan(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellColSpan", a0, a1, a2, a3, a4, a5); }
    public static int setCellRowSpan(int a0, int a1, int a2, int a3, int a4) { return rec("setCellRowSpan", a0, a1, a2, a3, a4); }
    public static int setCellSpan(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellSpan", a0, a1, a2, a3, a4, a5); }
    public static int setCellWidth(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellWidth", a0, a1, a2, a3, a4, a5); }
    public static int modCellJc(int a0, int a1, int a2, int a3, String a4) { return rec("modCellJc", a0, a1, a2, a3, a4); }
    public static int setCellValign(int a0, int a1, int a2, int a3, String a4) { return rec("setCellValign", a0, a1, a2, a3, a4); }
    public static int modCellPjc(int a0, int a1, int a2, int a3, String a4) { return rec("modCellPjc", a0, a1, a2, a3, a4); }
    public static int setCellNFormat(int a0, int a1, int a2, int a3, String a4) { return rec("setCellNFormat", a0, a1, a2, a3, a4); }
    public static int setCellFont(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellFont", a0, a1, a2, a3, a4, a5); }
    public static int setCellColor(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellColor", a0, a1, a2, a3, a4, a5); }
    public static int setCellTextValign(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellTextValign", a0, a1, a2, a3, a4, a5); }
    public static int setCellUnderline(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellUnderline", a0, a1, a2, a3, a4, a5); }
    public static int setCellCaps(int a0, int a1, int a2, int a3, String a4, int a5) { return rec("setCellCaps", a0, a1, a2, a3, a4, a5); }
    public static int setCellSize(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellSize", a0, a1, a2, a3, a4, a5); }
    public static int setCellBold(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellBold", a0, a1, a2, a3, a4, a5); }
    public static int setCellItalic(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellItalic", a0, a1, a2, a3, a4, a5); }
    public static int setCellStrikeout(int a0, int a1, int a2, int a3, int a4, int a5) { return rec("setCellStrikeout", a0, a1, a2, a3, a4, a5); }
    public static int setCellShd(int a0, int a1, int a2, int a3, String a4, String a5, String a6, int a7) { return rec("setCellShd", a0, a1, a2, a3, a4, a5, a6, a7); }
    public static int setCellBorder(int a0, int a1, int a2, int a3, String a4, String a5, String a6, int a7) { return rec("setCellBorder", a0, a1, a2, a3, a4, a5, a6, a7); }
    public static int tableAddMatrix(int a0, int a1, String a2, int a3, String[] a4, int a5, String[] a6, String a7, String a8, int a9, String a10) {
        return rec("tableAddMatrix", a0, a1, a2, a3, list(a4), a5, list(a6), a7, a8, a9, a10);
    }

    // An array as [a, b] with its texts in quotes; null as null (not a
    // String, so that the log shows it unquoted).
    private static StringBuilder list(String[] a) {
        if (a == null) return new StringBuilder("null");
        StringBuilder b = new StringBuilder("[");
        for (int k = 0; k < a.length; k++) b.append(k > 0 ? ", " : "").append('"').append(a[k]).append('"');
        return b.append(']');
    }
}
