"""What the checks that read the compiler's objects share (check-lookups.py, check-hooks.py): where a
target's objects are, the disassembler and the shapes of its lines, and how a source named by the
line tables becomes a path of the repository."""
import os
import re

# LLVM's disassembler: GNU objdump 2.40 names the wrong file for a header's lines in GCC's DWARF 5
# line tables (an inline function of tools/Peek.h was said to be in the source including it).
OBJDUMP = "llvm-objdump"
# A line of llvm-objdump's -l output: the source line the following code came from.
SOURCE_LINE = re.compile(r"^; (/\S+?):(\d+)(?: \(discriminator \d+\))?\n?$")
# A relocation of -r: the symbol a call or an address taken names.
RELOCATION = re.compile(r"^\s+[0-9a-f]+:\s+R_[A-Z0-9_]+\s+(.+?)(?:[-+]0x[0-9a-f]+)?\n?$")


def objects_of(build, target):
    """The objects of one of the application's targets (batched or not)."""
    folder = os.path.join(build, "app", "CMakeFiles", f"{target}.dir")
    found = []
    for where, _, files in os.walk(folder):
        found += [os.path.join(where, f) for f in files if f.endswith(".o")]
    return sorted(found)


def relative(path, roots):
    """A source the line tables name, as a path of the repository when it lies under one of roots, or
    when its tail is a file of the first root: an object a compiler cache served names the checkout
    that first compiled it."""
    path = os.path.normpath(path)
    for root in roots:
        if path.startswith(root + os.sep):
            return path[len(root) + 1:]
    parts = path.split(os.sep)
    for start in range(1, len(parts) - 1):
        tail = os.path.join(*parts[start:])
        if os.path.isfile(os.path.join(roots[0], tail)):
            return tail
    return path


def source_roots(script, build):
    """The repository holding the script, and the sources as the compiler was handed them (the build's
    own source folder), which the line tables name."""
    repository = os.path.dirname(os.path.dirname(os.path.abspath(script)))
    roots = [os.path.normpath(repository)]
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.isfile(cache):
        for line in open(cache, errors="replace"):
            if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                roots.append(os.path.normpath(line.split("=", 1)[1].strip()))
    return roots
