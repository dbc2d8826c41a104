"""Round trips of .xlsx workbooks between openpyxl and Korva's Kavu
spreadsheet built-ins. Run in a fresh folder with the korva path as the
argument; exits 1 with the failed checks listed."""
import datetime
import re
import subprocess
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.drawing.image import Image as XLImage
from openpyxl.utils.datetime import CALENDAR_MAC_1904
from PIL import Image as PILImage

korva = sys.argv[1]
bad = []


def expect(what, got, want):
    if got != want:
        bad.append(f"{what}: got {got!r}, want {want!r}")


# ---- the fixtures ----
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "F"
ws["A1"] = 1.5
ws["A2"] = "text é"
ws["A3"] = True
ws["A4"].fill = PatternFill("solid", fgColor="FF00FF00")   # a blank cell with a format
ws["A5"] = "=A1*2"
ws["B1"] = 3.25
ws["B1"].number_format = "0.00"
ws["B2"] = datetime.datetime(2024, 2, 29, 6, 0)
ws["B2"].number_format = "m/d/yy h:mm"
ws["C1"] = "bold"
ws["C1"].font = Font(name="Arial", size=14, bold=True, italic=True, color="FFFF0000")
ws["C2"] = 7
ws["C2"].border = Border(left=Side(style="thin"), bottom=Side(style="double", color="FF0000FF"))
ws["C2"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
ws.merge_cells("D1:E2")
ws.column_dimensions["B"].width = 20
ws.row_dimensions[3].height = 30
ws.row_dimensions[4].hidden = True
ws.sheet_view.showGridLines = False
wb.create_sheet("G")["A1"] = 42
PILImage.new("RGB", (30, 20), (200, 10, 10)).save("red.png")
PILImage.new("RGB", (12, 8), (0, 0, 255)).save("blue.png")
img = XLImage("blue.png")
ws.add_image(img, "F6")
wb.save("fixture.xlsx")

w4 = openpyxl.Workbook()
w4.epoch = CALENDAR_MAC_1904
w4.active["A1"] = datetime.date(1960, 1, 1)
w4.active["A1"].number_format = "mm-dd-yy"
w4.save("f1904.xlsx")

do = r"""
kavu
st = .
h = _xlbkload(1, "fixture.xlsx")
o = _xlbkcreate(1)
_xlbkaddsheet(o, "echo")
_xlbkaddsheet(o, "made")
_xlshwritenumcol(o, 0, 0, 0, _xlshreadnumcol(h, 0, 0, 0, 5), -1, 1, "missing", 0)
_xlshwritestr(o, 0, 0, 1, _xlshreadstr(h, 0, 1, 0))
_xlshwritenum(o, 0, 1, 1, _xlshreadnum(h, 0, 0, 1))
_xlshwritenum(o, 0, 2, 1, _xlshreadnum(h, 0, 1, 1))
_xlshwritestrcol(o, 0, 0, 2, colshape(_xlshcellfmt(h, 0, 0, 1), 1))
_xlshwritestrcol(o, 0, 0, 3, colshape(_xlshcellfmt(h, 0, 0, 2), 1))
_xlshwritestrcol(o, 0, 0, 4, colshape(_xlshcellfmt(h, 0, 4, 0), 1))
_xlshwritestrcol(o, 0, 0, 5, colshape(_xlshgetmerge(h, 0, 1, 4), 1))
_xlshwritestrcol(o, 0, 0, 6, colshape(_xlshcellfmt(h, 0, 1, 2), 1))
_xlshwritenum(o, 0, 0, 7, _xlshcolwidth(h, 0, 1, st))
_xlshwritenum(o, 0, 1, 7, _xlshrowheight(h, 0, 2, st))
_xlshwritenum(o, 0, 2, 7, _xlshdisplaygridlines(h, 0))
_xlshwritenum(o, 0, 3, 7, _xlbksheetcount(h))
_xlshwritestr(o, 0, 4, 7, _xlshname(h, 1))
_xlshwritenum(o, 0, 5, 7, _xlshreadnum(h, 1, 0, 0))
_xlshwritenum(o, 0, 6, 7, _xlshgetcellfmt(h, 0, 3, 0) > 0)
_xlshwritenum(o, 0, 9, 7, _xlbkgetpicture(h, 0, "got.png", st))
_xlshwritenum(o, 0, 10, 7, _xlbkgetpicture(h, 1, "none.png", st))
_xlbksave(h, "resaved.xlsx")
h4 = _xlbkload(1, "f1904.xlsx")
_xlshwritenum(o, 0, 7, 7, _xlbkis1904(h4))
_xlshwritenum(o, 0, 8, 7, _xlshreadnum(h4, 0, 0, 0))
_xlbksave(h4, "resaved1904.xlsx")
/* made in Korva */
_xlshwritenumcol(o, 1, 0, 0, (1.25 \ . \ 3), 2, 0, "", 0)
_xlshwritestrcol(o, 1, 0, 1, ("alpha" \ "" \ "  spaced  " \ "<&>"))
k = _xlbkaddformat(o, -1)
f = _xlbkaddfont(o, 0)
_xlfmtsetfontboldfmt(o, f, 1, st)
_xlfmtsetfontnamefmt(o, f, "Courier New", st)
_xlfmtsetfontsizefmt(o, f, 16, st)
_xlfmtsetfontcolorfmt(o, f, _xlbkcolorpack(o, 0, 0, 255, st), st)
_xlfmtsetfontfmt(o, k, f, st)
_xlfmtsetfillpatternfmt(o, k, 1, st)
_xlfmtsetpatternfgcolorfmt(o, k, _xlbkcolorpack(o, 255, 0, 0, st), st)
_xlfmtsetborderfmt(o, k, 0, 1, st)
_xlfmtsethalignfmt(o, k, 3, st)
_xlshwritenum(o, 1, 0, 2, 9)
_xlshsetcellfmt(o, 1, 0, 2, k, st)
_xlshwriteformula(o, 1, 0, 1, 2, "A1*2", st)
c = _xlbkaddcustomnumformat(o, "0.000", st)
k2 = _xlbkaddformat(o, -1)
_xlfmtsetnumfmt(o, k2, c, st)
_xlshwritenum(o, 1, 2, 2, 2.5, c)
_xlshwritedatecol(o, 1, 0, 3, (0 \ 23436), 14, 0, "%td", 0, "", 0)
_xlshsetmerge(o, 1, 4, 5, 1, 2, st)
_xlshsetcol(o, 1, 0, 4, 4, 25, 0, st)
_xlshsetrow(o, 1, 0, 1, 40, 0, st)
_xlshsetrow(o, 1, 0, 7, 15, 1, st)
_xlshsetdisplaygridlines(o, 1, 0, st)
_xlshwritenummat(o, 1, 10, 5, (1, . \ .a, 4), -1, 2, "", -999)
_xlshwritestrmat(o, 1, 12, 5, ("p", "q" \ "r", ""))
pic = _xlbkaddpicture(o, "red.png", st)
_xlshsetpicture(o, 1, 10, 1, pic, 2, st)
_xlbksave(o, "out.xlsx")
end
"""
run = subprocess.run([korva, "-q"], input=do, capture_output=True, text=True)
if re.search(r"^r\(\d+\);", run.stdout, re.M):
    bad.append("korva stopped with an error:\n" + run.stdout)

# ---- what Korva read from openpyxl's file ----
try:
    out = openpyxl.load_workbook("out.xlsx")
except Exception as e:  # noqa: BLE001
    print(run.stdout)
    print("out.xlsx does not open:", e)
    sys.exit(1)
e = out["echo"]
col = lambda c, n: [e.cell(row=r + 1, column=c).value for r in range(n)]  # noqa: E731
expect("numbers of column A (text, empty cells and a formula without cache missing, boolean 1)",
       col(1, 5), [1.5, "missing", 1, "missing", "missing"])
expect("text", e["B1"].value, "text é")
expect("number B1", e["B2"].value, 3.25)
serial = (datetime.datetime(2024, 2, 29, 6) - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
expect("date serial B2", e["B3"].value, serial)


def pairs(c):
    v = col(c, 64)
    return {v[i]: v[i + 1] for i in range(0, 64, 2)}


p = pairs(3)
expect("number format of B1", p["numeric format"], "number_d2")
p = pairs(4)
expect("font of C1", (p["font-name"], p["font-size"], p["font-bold"], p["font-italic"], p["font-color"]),
       ("Arial", "14", "yes", "yes", "255 0 0"))
expect("formula of A5", pairs(5)["formula"], "A1*2")
expect("merge of E2", col(6, 8), ["first row", "0", "last row", "1", "first col", "3", "last col", "4"])
p = pairs(7)
expect("border and alignment of C2",
       (p["border-left"], p["border-bottom"], p["border-bottom-color"], p["horizontal alignment"],
        p["vertical alignment"], p["line-wrap"]),
       ("thin", "double", "0 0 255", "center", "top", "yes"))
expect("width, height, gridlines, sheets", col(8, 4), [20, 30, 0, 2])
expect("second sheet", (e["H5"].value, e["H6"].value), ("G", 42))
expect("A4 keeps its format", e["H7"].value, 1)
expect("1904 system and serial", (e["H8"].value, e["H9"].value), (1, 20454))

# ---- Korva's copy of openpyxl's file keeps the layout ----
r = openpyxl.load_workbook("resaved.xlsx")
f = r["F"]
expect("values", [f["A1"].value, f["A2"].value, f["A3"].value, f["A5"].value, f["B1"].value],
       [1.5, "text é", True, "=A1*2", 3.25])
expect("date", f["B2"].value, datetime.datetime(2024, 2, 29, 6, 0))
expect("number formats", (f["B1"].number_format, f["B2"].number_format), ("0.00", "m/d/yy h:mm"))
ft = f["C1"].font
expect("font", (ft.name, ft.sz, ft.b, ft.i, ft.color.rgb), ("Arial", 14, True, True, "FFFF0000"))
expect("fill", (f["A4"].fill.fill_type, f["A4"].fill.fgColor.rgb), ("solid", "FF00FF00"))
b = f["C2"].border
expect("borders", (b.left.style, b.bottom.style, b.bottom.color.rgb), ("thin", "double", "FF0000FF"))
expect("alignment", (f["C2"].alignment.horizontal, f["C2"].alignment.vertical, f["C2"].alignment.wrap_text),
       ("center", "top", True))
expect("merges", [str(m) for m in f.merged_cells.ranges], ["D1:E2"])
expect("width", f.column_dimensions["B"].width, 20)
expect("height and hidden row", (f.row_dimensions[3].height, f.row_dimensions[4].hidden), (30, True))
expect("gridlines", f.sheet_view.showGridLines, False)
expect("sheets", r.sheetnames, ["F", "G"])
r4 = openpyxl.load_workbook("resaved1904.xlsx")
expect("1904 kept", (r4.epoch == CALENDAR_MAC_1904, r4.active["A1"].value), (True, datetime.datetime(1960, 1, 1)))

# ---- made in Korva ----
m = out["made"]
expect("numbers", [m["A1"].value, m["A2"].value, m["A3"].value], [1.25, None, 3])
expect("number format 2 on numbers and the blank", [m["A1"].number_format, m["A2"].number_format], ["0.00", "0.00"])
expect("strings", [m["B1"].value, m["B2"].value, m["B3"].value, m["B4"].value], ["alpha", "", "  spaced  ", "<&>"])
c = m["C1"]
expect("styled cell", (c.value, c.font.name, c.font.sz, c.font.b, c.font.color.rgb, c.fill.fill_type,
                       c.fill.fgColor.rgb, c.border.top.style, c.alignment.horizontal),
       (9, "Courier New", 16, True, "FF0000FF", "solid", "FFFF0000", "thin", "right"))
expect("formula", m["C2"].value, "=A1*2")
expect("custom number format", (m["C3"].value, m["C3"].number_format), (2.5, "0.000"))
expect("dates", [m["D1"].value, m["D2"].value, m["D1"].number_format],
       [datetime.datetime(1960, 1, 1), datetime.datetime(2024, 3, 1), "mm-dd-yy"])
expect("merge", [str(x) for x in m.merged_cells.ranges], ["B5:C6"])
expect("width", m.column_dimensions["E"].width, 25)
expect("height, hidden row", (m.row_dimensions[2].height, m.row_dimensions[8].hidden), (40, True))
expect("matrix", [[m.cell(row=r, column=c).value for c in (6, 7)] for r in (11, 12, 13, 14)],
       [[1, -999], [-999, 4], ["p", "q"], ["r", ""]])
expect("picture placed, twice its size", [(i.anchor._from.col, i.anchor._from.row, i.anchor.ext.width // 9525, i.anchor.ext.height // 9525) for i in m._images],
       [(1, 10, 60, 40)])
expect("picture bytes", PILImage.open(m._images[0].ref).size if m._images else None, (30, 20))
expect("picture read from openpyxl's file", (e["H10"].value, e["H11"].value), (0, 255))
expect("picture bytes written out", open("got.png", "rb").read(), open("blue.png", "rb").read())
expect("picture kept on resave", [(i.anchor._from.col, i.anchor._from.row) for i in r["F"]._images], [(5, 5)])
expect("gridlines", (m.sheet_view.showGridLines, e.sheet_view.showGridLines in (None, True)), (False, True))

# ---- .xls: xlwt's file read by Korva, Korva's file read by xlrd ----
import xlrd  # noqa: E402
import xlwt  # noqa: E402

xw = xlwt.Workbook()
xs = xw.add_sheet("W")
bold = xlwt.easyxf("font: bold on, name Arial; pattern: pattern solid, fore_colour red")
xs.write(0, 0, 2.75)
xs.write(1, 0, "wide ü")
xs.write(2, 0, 7, bold)
xs.write(3, 0, datetime.date(2024, 3, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
xs.write(4, 0, True)
xs.write_merge(5, 6, 0, 2, "merged")
xs.col(1).width = 20 * 256
xs.show_grid = False
xw.add_sheet("second").write(0, 0, "x")
xw.save("xlwt.xls")

do2 = r"""
kavu
st = .
h = _xlbkload(0, "xlwt.xls")
o = _xlbkcreate(0)
_xlbkaddsheet(o, "echo")
_xlshwritenumcol(o, 0, 0, 0, _xlshreadnumcol(h, 0, 0, 0, 5), -1, 1, "missing", 0)
_xlshwritestr(o, 0, 0, 1, _xlshreadstr(h, 0, 1, 0))
_xlshwritenumcol(o, 0, 0, 2, _xlshreadcolasdate(h, 0, 3, 0, 1), -1, 1, "missing", 0)
_xlshwritestrcol(o, 0, 0, 3, colshape(_xlshcellfmt(h, 0, 2, 0), 1))
_xlshwritestrcol(o, 0, 0, 4, colshape(_xlshgetmerge(h, 0, 6, 1), 1))
_xlshwritenum(o, 0, 0, 5, _xlshcolwidth(h, 0, 1, st))
_xlshwritenum(o, 0, 1, 5, _xlshdisplaygridlines(h, 0))
_xlshwritenum(o, 0, 2, 5, _xlbksheetcount(h))
_xlshwritenum(o, 0, 3, 5, _xlbktypequery(h))
_xlshwriteformula(o, 0, 0, 4, 5, "1+1", st)
_xlshwritenum(o, 0, 5, 5, st)
_xlbkaddpicture(o, "red.png", st)
_xlshwritenum(o, 0, 6, 5, st)
_xlbksave(h, "xlwt_resaved.xls")
_xlbksave(o, "echo.xls")
end
"""
run2 = subprocess.run([korva, "-q"], input=do2, capture_output=True, text=True)
if re.search(r"^r\(\d+\);", run2.stdout, re.M):
    bad.append("korva stopped with an error (.xls):\n" + run2.stdout)
try:
    xe = xlrd.open_workbook("echo.xls").sheet_by_index(0)
    xcol = lambda c, n: [xe.cell_value(r, c) for r in range(n)]  # noqa: E731
    expect(".xls numbers (text and empty missing, boolean 1)", xcol(0, 5), [2.75, "missing", 7, 45352.0, 1])
    expect(".xls text", xe.cell_value(0, 1), "wide ü")
    expect(".xls date as Korva days", xe.cell_value(0, 2), (datetime.date(2024, 3, 1) - datetime.date(1960, 1, 1)).days)
    v = xcol(3, 64)
    p = {v[i]: v[i + 1] for i in range(0, 64, 2)}
    expect(".xls font and fill", (p["font-name"], p["font-bold"], p["fill-pattern"], p["fill-pattern-fcolor"]),
           ("Arial", "yes", "solid", "255 0 0"))
    expect(".xls merge", xcol(4, 8), ["first row", "5", "last row", "6", "first col", "0", "last col", "2"])
    expect(".xls width, gridlines, sheets, kind", xcol(5, 4), [20, 0, 2, 0])
    expect(".xls formula and picture refused", (xe.cell_value(5, 5), xe.cell_value(6, 5)), (10, 9))
    rb = xlrd.open_workbook("xlwt_resaved.xls", formatting_info=True)
    rs = rb.sheet_by_index(0)
    expect(".xls resaved values", [rs.cell_value(r, 0) for r in range(6)], [2.75, "wide ü", 7, 45352.0, True, "merged"])
    xf = rb.xf_list[rs.cell_xf_index(2, 0)]
    expect(".xls resaved font", (rb.font_list[xf.font_index].bold, rb.font_list[xf.font_index].name), (1, "Arial"))
    expect(".xls resaved date format", rb.format_map[rb.xf_list[rs.cell_xf_index(3, 0)].format_key].format_str,
           "YYYY-MM-DD")
    expect(".xls resaved merge, width, gridlines", (rs.merged_cells, rs.colinfo_map[1].width, rs.show_grid_lines),
           ([(5, 7, 0, 3)], 20 * 256, 0))
    expect(".xls resaved sheets", rb.sheet_names(), ["W", "second"])
except Exception as e:  # noqa: BLE001
    bad.append(f".xls files do not open in xlrd: {e}\n{run2.stdout}")

# ---- sheet names: the longest and oddest names a workbook holds open in
# both readers; the names no reader takes are refused when added ----
do3 = """kavu
st = .
for (k = 0; k <= 1; k++) {
    h = _xlbkcreate(1 - k)
    r = _xlbkaddsheet(h, 31 * "é")
    r = _xlbkaddsheet(h, "O'Brien & <Co>")
    r = _xlbkaddsheetex(h, "a/b", st)
    printf("refused %g\\n", st)
    r = _xlbkaddsheetex(h, 32 * "z", st)
    printf("refused %g\\n", st)
    _xlshwritestr(h, 0, 0, 0, "bad " + char(255) + char(254) + " end")
    _xlbksave(h, k ? "names.xls" : "names.xlsx")
    _xlbkrelease(h)
}
end
"""
run3 = subprocess.run([korva, "-q"], input=do3, capture_output=True, text=True)
expect("odd sheet names refused", run3.stdout.count("refused 7"), 4)
names = ["é" * 31, "O'Brien & <Co>"]
try:
    expect(".xlsx sheet names", openpyxl.load_workbook("names.xlsx").sheetnames, names)
    expect(".xls sheet names", xlrd.open_workbook("names.xls").sheet_names(), names)
    # Bytes that are no UTF-8 reach the file as U+FFFD, not as themselves.
    expect(".xlsx text with bad bytes", openpyxl.load_workbook("names.xlsx").worksheets[0]["A1"].value[:4], "bad ")
    expect(".xls text with bad bytes", xlrd.open_workbook("names.xls").sheet_by_index(0).cell_value(0, 0)[:4], "bad ")
except Exception as e:  # noqa: BLE001
    bad.append(f"workbooks with odd sheet names do not open: {e}\n{run3.stdout}")

for b in bad:
    print(b)
sys.exit(1 if bad else 0)
