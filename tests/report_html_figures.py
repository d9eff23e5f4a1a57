#!/usr/bin/env python3
"""Parses a varnel-report page as XML (so it must be well-formed XHTML) and prints its
figures as JSON: the summary rows, every table with an id, the histogram's bars, the
headings in order, the paragraphs with an id, and anything that would load from outside
(scripts, src/href attributes)."""
import json
import sys
import xml.etree.ElementTree as ET

H = "{http://www.w3.org/1999/xhtml}"
S = "{http://www.w3.org/2000/svg}"


def text(e):
    return "".join(e.itertext()).strip()


def cells(tr):
    return [text(c) for c in tr if c.tag in (H + "td", H + "th")]


def table(t):
    head = [cells(tr) for tr in t.iter(H + "tr") if tr.find(H + "th") is not None
            and tr.find(H + "td") is None]
    rows = {}
    order = []
    for tr in t.iter(H + "tr"):
        if tr.find(H + "td") is None:
            continue
        key = tr.get("id") or str(len(order))
        rows[key] = {"cells": cells(tr), "class": tr.get("class", ""), "named": bool(tr.get("id"))}
        order.append(key)
    return {"header": head[0] if head else [], "rows": rows, "order": order}


def main(path):
    root = ET.parse(path).getroot()
    out = {"title": text(root.find(H + "head/" + H + "title")), "tables": {}, "bars": [],
           "outside": [], "scripts": 0, "headings": [], "notes": {}}
    for e in root.iter():
        if e.tag in (H + "h2", H + "h3"):
            out["headings"].append(text(e))
        if e.tag == H + "p" and e.get("id"):
            out["notes"][e.get("id")] = text(e)
    for t in root.iter(H + "table"):
        if t.get("id"):
            out["tables"][t.get("id")] = table(t)
    for rect in root.iter(S + "rect"):
        if rect.get("class") == "bar":
            out["bars"].append(int(rect.get("data-count")))
    for e in root.iter():
        if e.tag.endswith("script"):
            out["scripts"] += 1
        for attr in ("src", "href", "{http://www.w3.org/1999/xlink}href"):
            if e.get(attr):
                out["outside"].append(e.get(attr))
    json.dump(out, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
