#!/usr/bin/env bash
# Writes app/start-order.ld, the linker's list of the code a start runs (app/CMakeLists.txt says
# why): the release program is run to its first screen against a local station, and with --help,
# under callgrind, and every function of the program's own that either run reaches is named by the
# section the linker's map puts it in. Where a library's archive has no section a function
# (SQLite's), the whole of its file's code goes in the list.
# Run it again when what a start runs changes much (a service made at launch, a new first screen):
# a list that has fallen behind only leaves new code where the linker puts it. Needs valgrind, which
# nothing else here does; the list it writes is kept with the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "start-order.sh: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
bash scripts/build.sh tvapp tvstation >/dev/null
dir=build/release
app=$dir/app/tvapp
for file in "$app.map" "$app.debug"; do
  [ -f "$file" ] || { echo "start-order.sh: $file is missing (a build with sanitizers?)" >&2; exit 1; }
done

work=$(mktemp -d)
station_pid=""
trap '[ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null; rm -rf "$work"' EXIT
source scripts/own-station.sh
start_station start-order.sh "$dir/station/tvstation" "$work"
printf 'quit\n' >"$work/quit.txt"
start=("$app" --home "$work/home" --config-host "${base}config/" --script "$work/quit.txt")
# As the benchmarks time it: the home and the configuration in place from a start before.
"${start[@]}" >/dev/null 2>&1 || true
callgrind=(valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no --dump-instr=no)
"${callgrind[@]}" --callgrind-out-file="$work/1.out" "${start[@]}" >/dev/null 2>"$work/valgrind.log" ||
  { cat "$work/valgrind.log" >&2; exit 1; }
"${callgrind[@]}" --callgrind-out-file="$work/2.out" "$app" --help >/dev/null 2>>"$work/valgrind.log" ||
  { cat "$work/valgrind.log" >&2; exit 1; }

python3 - "$app" app/start-order.ld "$work/1.out" "$work/2.out" <<'EOF'
import bisect, re, subprocess, sys

program, out, runs = sys.argv[1], sys.argv[2], sys.argv[3:]

# The code's input sections, from the map: (address, size, section, file).
sections = []
inside = False
pending = None
for line in open(program + ".map"):
    line = line.rstrip("\n")
    if line and not line[0].isspace():
        inside = line.split()[0] in (".text", ".text.start")
        continue
    if not inside:
        continue
    m = re.match(r"^ (\.text\S*)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.*))?$", line)
    if m and m.group(2):
        sections.append((int(m.group(2), 16), int(m.group(3), 16), m.group(1), m.group(4).strip()))
        pending = None
    elif m:
        pending = m.group(1)
    elif pending:
        m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.*)$", line)
        if m:
            sections.append((int(m.group(1), 16), int(m.group(2), 16), pending, m.group(3).strip()))
        pending = None
sections = sorted(s for s in sections if s[1] > 0)
starts = [s[0] for s in sections]

# The functions' addresses, from the symbol table kept beside the program.
address = {}
symbols = subprocess.run(["nm", program + ".debug"], capture_output=True, text=True, check=True).stdout
for line in symbols.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwWiI":
        address.setdefault(parts[2], int(parts[0], 16))

# The functions each run reached, as callgrind lists them; those of the libraries are
# not in the program's symbol table and drop out below. (callgrind does not always know which file
# a function came from: code laid out ahead of the program's .text went without one.)
names, seen = [], set()
for run in runs:
    for line in open(run):
        if line.startswith("fn="):
            name = re.sub(r"'\d+$", "", line[3:].strip())  # callgrind's recursion depth
            if name not in seen:
                seen.add(name)
                names.append(name)

entries, listed, size = [], set(), 0
for name in names:
    at = address.get(name)
    if at is None:
        continue
    k = bisect.bisect_right(starts, at) - 1
    if k < 0 or at >= sections[k][0] + sections[k][1]:
        continue
    _, length, section, path = sections[k]
    if section == ".text":
        m = re.match(r"^(?:.*/)?([^/(]+)\((.+)\)$", path)
        if not m:
            continue  # the program's own objects all have a section a function
        entry = "*%s:%s(.text)" % (m.group(1), m.group(2))
    else:
        entry = "*(%s)" % section
    if entry not in listed:
        listed.add(entry)
        entries.append(entry)
        size += length

with open(out, "w") as f:
    f.write("/* The code a start to the first screen and --help run, laid out together.\n"
            "   Written by scripts/start-order.sh; app/CMakeLists.txt says why. */\n")
    f.write("SECTIONS\n{\n  .text.start :\n  {\n")
    for entry in entries:
        f.write("    %s\n" % entry)
    f.write("  }\n}\nINSERT BEFORE .text;\n")
print("start-order.sh: %d sections, %d KB, from %d functions reached; written to %s"
      % (len(entries), size // 1024, len(names), out))
EOF
