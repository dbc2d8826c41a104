# Makes the Excel import fixtures (run with a python3 that has openpyxl):
#   book.xlsx   "Sales": names in B3:E3, 60 data rows B4:E63; a second sheet
#               whose name holds a line feed; a sheet with a 40-byte name;
#               an empty sheet; "wide": 251 columns A1:IQ2.
#   empty.xlsx  two sheets without cells.
import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
for j, name in enumerate(["region", "year", "units", "price"]):
    ws.cell(row=3, column=2 + j, value=name)
for i in range(60):
    ws.cell(row=4 + i, column=2, value="r%d" % (i % 4))
    ws.cell(row=4 + i, column=3, value=2000 + i)
    ws.cell(row=4 + i, column=4, value=i * 3)
    ws.cell(row=4 + i, column=5, value=1.5 + i)
lf = wb.create_sheet("line\nfeed")
lf["A1"] = 1
long = wb.create_sheet("abcdefghijklmnopqrstuvwxyz0123456789ABCD")
long["C2"] = "x"
long["D5"] = 7
wb.create_sheet("blank")
wide = wb.create_sheet("wide")
for c in range(1, 252):
    wide.cell(row=1, column=c, value="v%d" % c)
    wide.cell(row=2, column=c, value=c)
wb.save("book.xlsx")

wb = openpyxl.Workbook()
wb.active.title = "one"
wb.create_sheet("two")
wb.save("empty.xlsx")
