"""The layers' rules (docs/layout.md), read by check-layers.py from the include lines and by
check-layer-deps.py from what the compiler read: one table, so the two checks cannot drift apart.
Both read include lines the same way too (Tree): check-layers.py to follow them, check-layer-deps.py
to tell which source of a batch reached a header."""
import os
import re

# The application is shipped without the station that plays its servers in tests, and without the
# tests: no part of it reaches either.
APP_BANNED = ("station/", "tests/")
# Which folders a part may not reach, by the folder of its file (the first prefix that matches).
FORBIDDEN = [
    ("platform/", ("app/", "station/", "tests/")),
    # The data layer draws nothing: it hands bytes, paths and handles up, and the screens draw.
    ("app/lib/", ("app/view/", "app/service/", "app/program/", "platform/ui/", "platform/render/",
                  "platform/window/") + APP_BANNED),
    ("app/service/", ("app/view/", "app/program/") + APP_BANNED),
    ("app/view/", ("app/program/",) + APP_BANNED),
    ("app/", APP_BANNED),
    ("station/", ("app/view/", "app/program/")),
]


def forbidden_for(path):
    """The folders a file at this tree-relative path may not reach, or None when no rule applies."""
    return next((banned for prefix, banned in FORBIDDEN if path.startswith(prefix)), None)


INCLUDE = re.compile(r'^[ \t]*#[ \t]*(?:include_next|include|import)\b[ \t]*([<"])([^>"\n]+)[>"]', re.M)
MACRO_INCLUDE = re.compile(r"^[ \t]*#[ \t]*(?:include_next|include|import)\b[ \t]*([A-Za-z_]\w*)", re.M)

# The parts whose files are checked, and the folders their sources are compiled with (-I, in order),
# as the CMake files give them.
INCLUDE_FOLDERS = {
    "platform": [""],
    "station": [""],
    "app": ["app", ""],
}
# Parts in which an include through a macro is refused.
NO_MACRO_INCLUDES = ("app/", "platform/")
# What a compiler is handed or a file includes, by the end of its name: C and C++ sources, headers,
# and the fragments and template bodies headers include.
SOURCE_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".ipp", ".tpp", ".tcc", ".txx", ".inl", ".inc",
                  ".def", ".cpp", ".cc", ".cxx", ".c++", ".c", ".ixx", ".cppm")


def part_of(path):
    return path.split("/", 1)[0]


class Tree:
    """The tree's files as the compiler would read them: each file's includes are read once."""

    def __init__(self, root):
        # Real paths throughout: a file is judged by where it is, not by the link that names it.
        self.root = os.path.realpath(root)
        self.includes = {}
        self.closures = {}

    def read(self, path):
        if path not in self.includes:
            try:
                with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            self.includes[path] = (INCLUDE.findall(text), MACRO_INCLUDE.findall(text))
        return self.includes[path]

    def resolve(self, including, part, quote, name):
        """The tree-relative file an include reaches when compiled as part of `part`, or None for
        a system header. A symbolic link on the way is followed to the file it names, so a link in
        a lower layer to a higher layer's header is that header."""
        candidates = []
        if quote == '"':
            candidates.append(os.path.dirname(including))
        candidates += INCLUDE_FOLDERS.get(part, [""])
        for folder in candidates:
            path = os.path.normpath(os.path.join(self.root, folder, name))
            if os.path.isfile(path):
                rel = os.path.relpath(os.path.realpath(path), self.root)
                return None if rel.startswith("..") else rel.replace(os.sep, "/")
        return None

    def reached_from(self, source, part):
        """Every file of the tree a file reaches through its includes, compiled as part of `part`."""
        if (source, part) in self.closures:
            return self.closures[(source, part)]
        seen = {source}
        pending = [source]
        while pending:
            current = pending.pop()
            for quote, name in self.read(current)[0]:
                reached = self.resolve(current, part, quote, name)
                if reached and reached not in seen:
                    seen.add(reached)
                    pending.append(reached)
        self.closures[(source, part)] = seen
        return seen
