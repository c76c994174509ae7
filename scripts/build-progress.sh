# Sourced by build.sh and run.sh. Ninja writing to a pipe prints a step's line only when the step
# ends, and a batch of sources compiled together takes minutes: without this, a first build sat
# silent for up to four minutes at a time.

# The steps ninja runs now, under this script: each one's output file and how long it has run.
running_steps() {
  ps -e -o pid=,ppid=,etimes=,comm=,args= | awk -v root="$$" '
    { pid[NR] = $1; parent[NR] = $2; secs[NR] = $3; comm[NR] = $4; line[NR] = $0 }
    END {
      mine[root] = 1
      for (changed = 1; changed;) {
        changed = 0
        for (i = 1; i <= NR; i++)
          if (!(pid[i] in mine) && (parent[i] in mine)) { mine[pid[i]] = 1; changed = 1 }
      }
      for (i = 1; i <= NR; i++) if ((pid[i] in mine) && comm[i] == "ninja") ninja[pid[i]] = 1
      out = ""
      for (i = 1; i <= NR; i++) {
        if (!(parent[i] in ninja) || !match(line[i], / -o [^ ]+/)) continue
        step = substr(line[i], RSTART + 4, RLENGTH - 4)
        out = out (out == "" ? "" : ", ") step " (" secs[i] " s)"
      }
      print out
    }'
}

# Until it is ended: every 15 s in which the build printed nothing to LOG, a line saying how far
# ninja is and which steps it runs, prefixed with WHO.
say_while_building() {
  local log=$1 who=$2 size=-1 now last steps
  local changed=$SECONDS told=$SECONDS
  while kill -0 "$$" 2>/dev/null; do
    sleep 1
    now=$(stat -c %s "$log" 2>/dev/null || echo 0)
    if [ "$now" != "$size" ]; then
      size=$now changed=$SECONDS
      continue
    fi
    ((SECONDS - changed >= 15 && SECONDS - told >= 15)) || continue
    told=$SECONDS
    last=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" 2>/dev/null | tail -n 1 || true)
    steps=$(running_steps)
    echo "$who: still building${last:+ ($last done)}${steps:+: $steps}"
  done
}
