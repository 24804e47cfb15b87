#!/usr/bin/env python3
"""check_includes.py ROOT: the C++ files of ROOT keep docs/conventions.md's
include rules. Each folder includes only from the folders its row names
(kernels/ never reaches common/mex_api.h, directly or through another
header), no file includes a .cpp file, and no two files include each other,
directly or through others. Prints one line per fault and exits 1 on any.
check_includes.py --self-test: trees broken on purpose must each be
reported, and a sound one not."""
import os
import re
import sys
import tempfile

# The folders each folder may include from, besides its own.
PRODUCT = {"common", "kernels", "mex"}
MAY = {
    "common": set(),
    "kernels": {"common"},
    "mex": {"common", "kernels"},
    "standin": {"common"},
    "tests": PRODUCT | {"standin"},
    "bench": PRODUCT | {"standin"},
    "demo": PRODUCT | {"standin"},
}
# Files a folder may never reach, through any chain of includes.
NEVER = {"kernels": {"common/mex_api.h"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    for top in MAY:
        for base, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(base, f), root)


def graph(root):
    """Each file's includes that resolve to a file of the tree, as paths
    relative to root; includes of generated headers are left out."""
    edges = {}
    for f in sources(root):
        with open(os.path.join(root, f), encoding="utf-8") as h:
            text = h.read()
        out = []
        for inc in INCLUDE.findall(text):
            path = os.path.normpath(os.path.join(os.path.dirname(f), inc))
            if os.path.isfile(os.path.join(root, path)):
                out.append(path)
        edges[f] = out
    return edges


def faults(root):
    edges = graph(root)
    found = []
    for f, out in sorted(edges.items()):
        top = f.split(os.sep)[0]
        for path in out:
            to = path.split(os.sep)[0]
            if path.endswith(".cpp"):
                found.append(f"{f} includes the source file {path}")
            elif to != top and to not in MAY[top]:
                found.append(f"{f} includes {path}: {top}/ may not include from {to}/")
    # What each file reaches, for the files a folder must never reach.
    for f in sorted(edges):
        top = f.split(os.sep)[0]
        seen, todo = set(), list(edges[f])
        while todo:
            p = todo.pop()
            if p not in seen:
                seen.add(p)
                todo.extend(edges.get(p, []))
        for bad in sorted(NEVER.get(top, set()) & seen):
            found.append(f"{f} reaches {bad}")
    # Cycles: a depth-first walk that meets a file still on its path.
    state, path = {}, []

    def walk(f):
        state[f] = 1
        path.append(f)
        for p in edges.get(f, []):
            if state.get(p) == 1:
                found.append("include cycle: " + " -> ".join(path[path.index(p):] + [p]))
            elif p not in state:
                walk(p)
        path.pop()
        state[f] = 2

    for f in sorted(edges):
        if f not in state:
            walk(f)
    return found


def write(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as h:
            h.write(text)


def self_test():
    sound = {
        "common/mex_api.h": "",
        "common/sizes.h": "",
        "common/operands.h": '#include "mex_api.h"\n',
        "kernels/k.h": '#include "../common/sizes.h"\n',
        "kernels/k.cpp": '#include "k.h"\n',
        "mex/m.cpp": '#include "../common/operands.h"\n#include "../kernels/k.h"\n',
        "tests/t.cpp": '#include "../kernels/k.h"\n#include "tables_text.h"\n',
    }
    broken = {
        "a kernel that reaches mex_api.h through operands.h":
            ({"kernels/k.cpp": '#include "k.h"\n#include "../common/operands.h"\n'},
             "reaches common/mex_api.h"),
        "common/ including a kernel":
            ({"common/sizes.h": '#include "../kernels/k.h"\n'}, "common/ may not include"),
        "a test including a kernel's .cpp":
            ({"tests/t.cpp": '#include "../kernels/k.cpp"\n'}, "includes the source file"),
        "two headers including each other through a third":
            ({"kernels/a.h": '#include "b.h"\n', "kernels/b.h": '#include "c.h"\n',
              "kernels/c.h": '#include "a.h"\n'}, "include cycle"),
    }
    bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "sound")
        write(root, sound)
        got = faults(root)
        if got:
            print("FAIL: the sound tree is reported: " + "; ".join(got))
            bad = 1
        for k, (what, (change, want)) in enumerate(broken.items()):
            root = os.path.join(tmp, str(k))
            write(root, {**sound, **change})
            got = faults(root)
            if not any(want in g for g in got):
                print(f"FAIL: not reported: {what} (got: {got})")
                bad = 1
            else:
                print(f"reported: {what}")
    return bad


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = faults(sys.argv[1])
    for f in found:
        print("FAIL: " + f)
    if not found:
        print("the include rules hold")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
