# Sourced by build.sh and run.sh. Ninja writing to a pipe prints a step's line only when the step
# ends, and a batch of sources compiled together takes minutes: without this, a first build sat
# silent for up to four minutes at a time.

# The steps ninja runs now, under this script: how long each has run and its output file, one a
# line, the longest first.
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
        print secs[i] " " step
      }
    }' | sort -rn
}

# A step's output file as a short name: the source of an object (a batch named by its target),
# a program or library by its file name.
short_step() {
  local path=$1 name target
  name=${path##*/}
  name=${name%.o}
  name=${name%.cxx}
  if [[ $name == unity_* && $path =~ /([^/]+)\.dir/ ]]; then
    target=${BASH_REMATCH[1]}
    name="$target/${name%_cxx}"
  fi
  echo "$name"
}

# The terminal's width when the output is one, else 80.
line_width() {
  local cols=''
  if [ -t 1 ]; then cols=$(tput cols 2>/dev/null || true); fi
  [[ $cols =~ ^[0-9]+$ ]] && ((cols >= 20)) || cols=${COLUMNS:-80}
  [[ $cols =~ ^[0-9]+$ ]] || cols=80
  echo "$cols"
}

# One line no wider than WIDTH: the head, then the longest-running steps while they fit, then how
# many more run.
progress_line() {  # width head, then "seconds path" lines on standard input
  local width=$1 line=$2 sep=': ' secs path i tail
  local items=()
  while read -r secs path; do
    [ -n "$path" ] && items+=("$(short_step "$path") ${secs}s")
  done
  for ((i = 0; i < ${#items[@]}; i++)); do
    # Room is kept for the count of those left out, unless this is the last.
    tail=''
    ((i + 1 == ${#items[@]})) || tail=", +$((${#items[@]} - i - 1)) more"
    if ((${#line} + ${#sep} + ${#items[i]} + ${#tail} >= width)); then
      line="$line$sep+$((${#items[@]} - i)) more"
      break
    fi
    line="$line$sep${items[i]}"
    sep=', '
  done
  ((${#line} < width)) || line="${line:0:width-4}..."
  echo "$line"
}

# Until it is ended: every 15 s in which the build printed nothing to LOG, one line, no wider than
# the terminal, saying how far ninja is and which steps it runs, prefixed with WHO.
say_while_building() {
  local log=$1 who=$2 size=-1 now last
  local changed=$SECONDS told=$SECONDS started=$SECONDS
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
    running_steps | progress_line "$(line_width)" "$who: building${last:+ $last}, $((SECONDS - started)) s"
  done
}

# Holds the build folder $1 for this script ($2 names it) until it ends or closes the descriptor:
# CMake rewrites its glob check while it configures, and a second build of the same folder that
# read it then failed ("Error processing file … VerifyGlobs.cmake"). A second build waits its turn.
hold_build_folder() {
  mkdir -p "$1"
  exec {build_lock}>"$1/.build-lock"
  if ! flock -n "$build_lock"; then
    echo "$2: another build of $1 is under way; this one waits for it"
    flock "$build_lock"
  fi
}
