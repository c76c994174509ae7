#!/usr/bin/env python3
"""Fails when an object of the build read a header of a higher layer (docs/layout.md).

Where scripts/check-layers.py reads the include lines, this reads what the compiler actually
read: after a build, Ninja's dependency log (`ninja -t deps`) lists every header each object was
compiled from, however its include was spelled ("../../view/X.h", "lib/../view/X.h", <view/X.h>,
<app/lib/X.h>, or through another header). Each object belongs to a target, and the target to a
layer:

  platform/ (every target)      reads nothing of app/, station/ or tests/;
  app_lib (app/lib/)            reads no screen, service or program assembly;
  app_service (app/service/)    reads no screen and nothing of the program assembly;
  app_view (app/view/)          reads nothing of the program assembly (app/program/);
  station/ (every target)       reads no screen and nothing of the program assembly.

Each finding names the source file, not the object: in the batched build (TVAPP_UNITY_BUILD) an
object is a batch of up to 64 sources, which its batch file includes one after the other. The log
lists what the compiler read in the order it read it, so a header belongs to the source whose
includes were being read when the compiler first opened it; any other source of the batch whose
own includes reach the header (it was already read, and is not listed again) is named too.

  scripts/check-layer-deps.py [BUILD]    check the build folder (build/test unless given)
  scripts/check-layer-deps.py --self-test
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import layer_rules

# The folder whose rule an app target's objects follow.
APP_TARGET_FOLDER = {"app_lib": "app/lib/", "app_service": "app/service/", "app_view": "app/view/"}

OBJECT = re.compile(r"^(\S.*): #deps \d+")
TARGET = re.compile(r"^(?:(.*)/)?CMakeFiles/([^/]+)\.dir/")


def forbidden_for(obj):
    """The folders an object may not read from, or None when its target has no rule."""
    match = TARGET.match(obj)
    if not match:
        return None
    folder, target = match.group(1) or "", match.group(2)
    top = folder.split("/", 1)[0]
    part = APP_TARGET_FOLDER.get(target) if top == "app" else top + "/"
    return layer_rules.forbidden_for(part) if part else None


def read_deps(build):
    """Each object of the build's dependency log with the files it was compiled from."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                          text=True).stdout
    deps = {}
    current = None
    for line in text.splitlines():
        match = OBJECT.match(line)
        if match:
            current = deps.setdefault(match.group(1), [])
        elif line.startswith(" ") and current is not None and line.strip():
            current.append(line.strip())
    return deps


BATCH = re.compile(r"(?:^|/)Unity/unity_[^/]*$")
BATCH_SOURCE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def relative(root, build, path):
    """A path of the dependency log (relative to the build folder, or absolute) relative to the tree,
    or None outside it."""
    rel = os.path.relpath(os.path.realpath(os.path.join(build, path)), root).replace(os.sep, "/")
    return None if rel.startswith("..") else rel


def batch_sources(root, build, batch):
    """The tree-relative sources a batch file includes, in order."""
    try:
        with open(os.path.join(build, batch), encoding="utf-8") as f:
            names = BATCH_SOURCE.findall(f.read())
    except OSError:
        return []
    return [rel for rel in (relative(root, build, os.path.join(os.path.dirname(batch), name)) for name in names) if rel]


def violations(root, build, detail=None):
    """'source:header' entries; `detail`, when given, maps each to the object it was found in."""
    root = os.path.realpath(root)
    tree = layer_rules.Tree(root)
    found = set()

    def add(source, header, obj):
        key = f"{source}:{header}"
        found.add(key)
        if detail is not None:
            detail.setdefault(key, obj)

    for obj, files in read_deps(build).items():
        banned = forbidden_for(obj)
        if not banned or not files:
            continue
        # The object's first file is what the compiler was handed: one source, or a batch of them.
        sources = batch_sources(root, build, files[0]) if BATCH.search(files[0]) else []
        if not sources:
            sources = [relative(root, build, files[0]) or obj]
        batch = set(sources)
        current = sources[0] if len(sources) == 1 else None
        for dep in files[1:]:
            rel = relative(root, build, dep)
            if rel in batch:
                current = rel
                continue
            if not rel or not rel.startswith(banned):
                continue
            # Read before the batch's first source (its precompiled header): the object is named.
            add(current or obj, rel, obj)
            for other in sources:
                if other != current and rel in tree.reached_from(other, layer_rules.part_of(other)):
                    add(other, rel, obj)
    return found


def check(root, build):
    if not os.path.isfile(os.path.join(build, ".ninja_deps")):
        print(f"check-layer-deps: {build} has no Ninja dependency log; build it first")
        return 1
    detail = {}
    found = sorted(violations(root, build, detail))
    if found:
        print("check-layer-deps: sources that read a header of a higher layer (source:header):")
        for line in found:
            print(f"  {line}  (object {detail[line]})")
        return 1
    return 0


def self_test():
    """Builds a small tree with Ninja and the compiler and checks its dependency log: each of the
    four spellings that reach a higher layer is caught, lawful includes are not, and each finding
    names its source, in a batch too."""
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if not compiler or not shutil.which("ninja"):
        print("check-layer-deps self-test: needs ninja and a C++ compiler")
        return 1
    files = {
        "app/view/common/AlertTool.h": "#ifndef ALERT_TOOL_H\n#define ALERT_TOOL_H\n#endif\n",
        "app/lib/DataCenter/Model.h": "#ifndef MODEL_H\n#define MODEL_H\n#endif\n",
        "app/lib/DataCenter/Relative.cpp": '#include "../../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Dotted.cpp": '#include "lib/../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Angled.cpp": "#include <view/common/AlertTool.h>\n",
        # Reached through a lawful header of its own layer.
        "app/lib/DataCenter/Through.h": '#ifndef THROUGH_H\n#define THROUGH_H\n#include "view/common/AlertTool.h"\n#endif\n',
        "app/lib/DataCenter/Indirect.cpp": '#include "Through.h"\n',
        "app/lib/DataCenter/Fine.cpp": '#include "lib/DataCenter/Model.h"\n#include "Model.h"\n#include <string>\n',
        "app/view/common/Fine.cpp": '#include "view/common/AlertTool.h"\n#include "lib/DataCenter/Model.h"\n',
        "platform/ui/Up.cpp": "#include <app/lib/DataCenter/Model.h>\n",
        "platform/ui/Fine.h": "",
        "platform/ui/Fine.cpp": '#include "Fine.h"\n#include "platform/ui/Fine.h"\n',
        # A batch, as the batched build compiles it: the header is read once, for the first of the
        # two sources that reach it; the second reaches it through a header of its own layer.
        "app/lib/batch/First.cpp": '#include "lib/DataCenter/Model.h"\n',
        "app/lib/batch/Second.cpp": '#include "lib/DataCenter/Model.h"\n#include "../../view/common/AlertTool.h"\n',
        "app/lib/batch/Third.cpp": '#include "lib/DataCenter/Through.h"\n',
        "app/lib/batch/Fourth.cpp": "#include <string>\n",
    }
    batch = ["app/lib/batch/First.cpp", "app/lib/batch/Second.cpp", "app/lib/batch/Third.cpp",
             "app/lib/batch/Fourth.cpp"]
    batch_file = "app/CMakeFiles/app_lib.dir/Unity/unity_0_cxx.cxx"
    # Object (as CMake names it, so its target is known) and the include folders of its part.
    objects = {
        "app/CMakeFiles/app_lib.dir/lib/DataCenter/Relative.cpp.o": ("../app/lib/DataCenter/Relative.cpp", ["app", "."]),
        "app/CMakeFiles/app_lib.dir/lib/DataCenter/Dotted.cpp.o": ("../app/lib/DataCenter/Dotted.cpp", ["app", "."]),
        "app/CMakeFiles/app_lib.dir/lib/DataCenter/Angled.cpp.o": ("../app/lib/DataCenter/Angled.cpp", ["app", "."]),
        "app/CMakeFiles/app_lib.dir/lib/DataCenter/Indirect.cpp.o": ("../app/lib/DataCenter/Indirect.cpp", ["app", "."]),
        "app/CMakeFiles/app_lib.dir/lib/DataCenter/Fine.cpp.o": ("../app/lib/DataCenter/Fine.cpp", ["app", "."]),
        "app/CMakeFiles/app_view.dir/view/common/Fine.cpp.o": ("../app/view/common/Fine.cpp", ["app", "."]),
        "platform/CMakeFiles/platform.dir/ui/Up.cpp.o": ("../platform/ui/Up.cpp", ["."]),
        "platform/CMakeFiles/platform.dir/ui/Fine.cpp.o": ("../platform/ui/Fine.cpp", ["."]),
        batch_file + ".o": (batch_file, ["app", "."]),
    }
    expected = {
        "app/lib/DataCenter/Relative.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Dotted.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Angled.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Indirect.cpp:app/view/common/AlertTool.h",
        "platform/ui/Up.cpp:app/lib/DataCenter/Model.h",
        "app/lib/batch/Second.cpp:app/view/common/AlertTool.h",
        "app/lib/batch/Third.cpp:app/view/common/AlertTool.h",
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        build = os.path.join(root, "build")
        os.makedirs(os.path.join(build, os.path.dirname(batch_file)))
        with open(os.path.join(build, batch_file), "w", encoding="utf-8") as f:
            f.write("/* generated by CMake */\n\n")
            f.writelines(f'#include "{os.path.join(root, source)}"\n\n' for source in batch)
        lines = [
            "rule cxx\n  command = $cxx $flags -x c++ -MD -MF $out.d -c $in -o $out\n  depfile = $out.d\n  deps = gcc\n",
            f"cxx = {compiler}\n",
        ]
        for obj, (source, folders) in objects.items():
            flags = " ".join("-I" + os.path.join("..", folder) for folder in folders)
            lines.append(f"build {obj}: cxx {source}\n  flags = {flags}\n")
        with open(os.path.join(build, "build.ninja"), "w", encoding="utf-8") as f:
            f.writelines(lines)
        run = subprocess.run(["ninja", "-C", build], capture_output=True, text=True)
        if run.returncode != 0:
            print("check-layer-deps self-test: the small tree did not build:\n" + run.stdout + run.stderr)
            return 1
        detail = {}
        found = violations(root, build, detail)
    status = 0
    if found != expected:
        print("check-layer-deps self-test failed")
        print("  missed: " + ", ".join(sorted(expected - found)))
        print("  wrongly found: " + ", ".join(sorted(found - expected)))
        status = 1
    if detail.get("app/lib/batch/Second.cpp:app/view/common/AlertTool.h") != batch_file + ".o":
        print("check-layer-deps self-test failed: the batch's object is not named beside its source")
        status = 1
    return status


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/test")
    sys.exit(check(root, build))
