#!/usr/bin/env python3
"""Fails when an include runs back up the layers (README, "Layout"):

  platform/               includes nothing of the application, the station or the tests;
  app/lib/, app/service/  include no screen (app/view/) and nothing of the program's assembly;
  app/lib/                includes no long-running service (app/service/);
  app/view/               includes nothing of the program's assembly (app/program/);
  station/                includes no screen.

Each include is resolved as the compiler resolves it (a quoted name first beside the including
file, then along the include folders the build gives that part; an angled name along the include
folders only), and the rule is applied to the file it reaches. So every spelling that reaches a
higher layer is caught: "../../view/common/X.h", "lib/../view/X.h", <view/X.h>, <app/lib/X.h>. An
include that reaches no file of the tree is a system header.

Includes that ran back up before this check existed are listed in scripts/layer-exceptions.txt as
file:included-file (both relative to the tree); the list may only shrink: an exception that no
longer occurs must be removed from it too.

  scripts/check-layers.py [ROOT]     check the tree at ROOT (the repository unless given)
  scripts/check-layers.py --self-test
"""
import os
import re
import sys
import tempfile

from layer_rules import forbidden_for

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# The folders a part's sources are compiled with (-I, in order), as the CMake files give them.
INCLUDE_FOLDERS = {
    "platform": [""],
    "station": [""],
    "app": ["app", ""],
}

def part_of(path):
    return path.split("/", 1)[0]


def resolve(root, including, quote, name):
    """The tree-relative file an include reaches, or None for a system header."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.dirname(including))
    candidates += INCLUDE_FOLDERS.get(part_of(including), [""])
    for folder in candidates:
        path = os.path.normpath(os.path.join(root, folder, name))
        if os.path.isfile(path):
            rel = os.path.relpath(path, root)
            return None if rel.startswith("..") else rel.replace(os.sep, "/")
    return None


def violations(root):
    found = set()
    for top in ("platform", "app", "station"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in files:
                if not file.endswith((".h", ".cpp")):
                    continue
                including = os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")
                rule = forbidden_for(including)
                if not rule:
                    continue
                with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for quote, name in INCLUDE.findall(text):
                    reached = resolve(root, including, quote, name)
                    if reached and reached.startswith(rule):
                        found.add(f"{including}:{reached}")
    return found


def read_exceptions(path):
    if not os.path.isfile(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def check(root):
    found = violations(root)
    excused = read_exceptions(os.path.join(root, "scripts/layer-exceptions.txt"))
    status = 0
    new = sorted(found - excused)
    if new:
        print("check-layers: includes that run back up the layers:")
        for line in new:
            print("  " + line)
        status = 1
    gone = sorted(excused - found)
    if gone:
        print("check-layers: these exceptions no longer occur; remove them from scripts/layer-exceptions.txt:")
        for line in gone:
            print("  " + line)
        status = 1
    return status


def self_test():
    """Every spelling that reaches a higher layer is caught; lawful includes are not."""
    files = {
        "app/view/common/AlertTool.h": "",
        "app/service/AudioService.h": "",
        "app/lib/DataCenter/Model.h": "",
        "app/lib/DataCenter/Relative.cpp": '#include "../../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Dotted.cpp": '#include "lib/../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Angled.cpp": "#include <view/common/AlertTool.h>\n",
        "app/lib/DataCenter/Service.cpp": '  #  include "service/AudioService.h"\n',
        "app/lib/DataCenter/Fine.cpp": '#include "lib/DataCenter/Model.h"\n#include "Model.h"\n#include <string>\n',
        "app/service/Fine.cpp": '#include "lib/DataCenter/Model.h"\n',
        "app/view/common/Fine.cpp": '#include "service/AudioService.h"\n#include "view/common/AlertTool.h"\n',
        "app/program/JumpService.h": "",
        "app/program/Fine.cpp": '#include "program/JumpService.h"\n#include "view/common/AlertTool.h"\n',
        "app/view/news/Up.cpp": '#include "../../program/JumpService.h"\n',
        "platform/ui/Up.cpp": "#include <app/lib/DataCenter/Model.h>\n",
        "platform/ui/Fine.h": "",
        "platform/ui/Fine.cpp": '#include "Fine.h"\n#include "platform/ui/Fine.h"\n',
        "station/Screen.cpp": '#include "app/view/common/AlertTool.h"\n',
    }
    expected = {
        "app/lib/DataCenter/Relative.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Dotted.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Angled.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Service.cpp:app/service/AudioService.h",
        "platform/ui/Up.cpp:app/lib/DataCenter/Model.h",
        "app/view/news/Up.cpp:app/program/JumpService.h",
        "station/Screen.cpp:app/view/common/AlertTool.h",
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = violations(root)
    if found != expected:
        print("check-layers self-test failed")
        print("  missed: " + ", ".join(sorted(expected - found)))
        print("  wrongly found: " + ", ".join(sorted(found - expected)))
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    sys.exit(check(os.path.normpath(root)))
