#!/usr/bin/env bash
# Spreadsheet workbooks against openpyxl: a workbook that openpyxl writes
# loads in Korva (values, number formats, fonts, merges, widths, heights,
# gridlines, formulas, the 1904 system) and saves again with its layout
# kept, and a workbook that Korva makes from Kavu opens in openpyxl with
# what was written.
source "$(dirname "$0")/lib/common.sh" "$1"
check "workbooks written by openpyxl and by Korva agree" /usr/bin/python3 "$(dirname "$0")/lib/xl_interop.py" "$korva"
exit $fail
