#!/usr/bin/env python3
"""Checks that the includes of src/ and platform/ follow the dependency order of
docs/architecture.md: a file may include its own folder and the folders below it, and
across the order only the pairs listed in the page's "layering-allowed" block.

Usage: check_layering.py <source root>. Prints one line per fault (file:line: message) and
exits 1 when there is any."""
import fnmatch
import os
import re
import sys

# The order, lowest first. Platform libraries sit below every src folder.
PLATFORM_ORDER = ["WuxTools", "WuxStructure", "WuxWebMapService"]
SRC_ORDER = ["Geometry", "Graphics", "Layers", "Carto", "App"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed_pairs(root):
    """(file glob, folder) pairs read from the architecture page."""
    page = os.path.join(root, "docs", "architecture.md")
    pairs = []
    inside = False
    with open(page, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                inside = line.strip() == "```layering-allowed"
                continue
            if inside and "->" in line:
                glob, folder = (part.strip() for part in line.split("->", 1))
                pairs.append((glob, folder))
    return pairs


def platform_headers(root):
    owner = {}
    base = os.path.join(root, "platform")
    for lib in PLATFORM_ORDER:
        d = os.path.join(base, lib)
        # A library's headers may sit in subfolders (<OWS/Requester.h>): key them by that path.
        for dirpath, _, files in os.walk(d):
            for name in files:
                if name.endswith(".h"):
                    rel = os.path.relpath(os.path.join(dirpath, name), d).replace(os.sep, "/")
                    owner[rel] = lib
    return owner


def rank(unit):
    if unit in PLATFORM_ORDER:
        return PLATFORM_ORDER.index(unit)
    return len(PLATFORM_ORDER) + SRC_ORDER.index(unit)


def check(root):
    pairs = allowed_pairs(root)
    owners = platform_headers(root)
    faults = []

    def allowed(rel, target):
        return any(fnmatch.fnmatch(rel, glob) and folder == target for glob, folder in pairs)

    for top in ("src", "platform"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                parts = rel.split("/")
                if len(parts) < 3:
                    continue
                unit = parts[1]
                if unit not in PLATFORM_ORDER and unit not in SRC_ORDER:
                    continue  # the stand-in broker is a program of its own
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(2)
                        first = header.split("/", 1)[0]
                        target = None
                        if first in SRC_ORDER and "/" in header:
                            target = first
                            if top == "platform":
                                faults.append(f"{rel}:{number}: the platform includes the program's {header}")
                                continue
                        elif header in owners:
                            target = owners[header]
                        elif top == "src" and m.group(1) == '"' and not header.startswith("ui_"):
                            faults.append(f'{rel}:{number}: "{header}" is written without its folder')
                            continue
                        if target is None or target == unit:
                            continue
                        if rank(target) > rank(unit) and not allowed(rel, target):
                            faults.append(
                                f"{rel}:{number}: {unit} includes {header} of {target}, "
                                f"which is above it in the dependency order")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
