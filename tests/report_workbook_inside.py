#!/usr/bin/env python3
"""Prints what a varnel-report workbook holds inside: its sheets' names, for each sheet
whether its first row is frozen and its columns have widths, and the cell G2 of the first
sheet as written (a number cell has no type attribute)."""
import re
import sys
import zipfile

z = zipfile.ZipFile(sys.argv[1])
print(re.findall(r'<sheet name="([^"]+)"', z.read("xl/workbook.xml").decode()))
for n in (1, 2, 3):
    s = z.read("xl/worksheets/sheet%d.xml" % n).decode()
    print('ySplit="1"' in s and 'state="frozen"' in s, re.search(r"<col [^>]*width=", s) is not None)
print(re.search(r'<c r="G2"[^>]*>', z.read("xl/worksheets/sheet1.xml").decode()).group(0))
