# The shared part of tools/bench-window and tools/bench-latency (sourced, not run): a virtual X
# server of their own, the game and the bare SDL baseline started and ended in it, the processor
# time and the wake-ups of a process, and the game's way to its states.
# Needs: $build (the build folder with morbane, sdl_baseline and xprobe) and $work (a folder).
# BENCH_GAME names another game program to measure with this build's tools (an earlier build's,
# for figures before and after a change in one way).

command -v xdotool >/dev/null || { echo "bench: xdotool is needed" >&2; exit 1; }
for program in morbane sdl_baseline xprobe; do
  [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done
game=${BENCH_GAME:-$build/morbane}
[ -x "$game" ] || { echo "bench: $game is not a program" >&2; exit 1; }

xvfb=""
running=""
bench_cleanup() {
  if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap bench_cleanup EXIT

# A virtual X server of this run's own (so that its processor time is the programs' alone).
start_xvfb() {
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 "${BENCH_SCREEN:-1920x1200}x24" -nolisten tcp 2>/dev/null)
  xvfb=$!
  local number
  read -r number <&3
  export DISPLAY=":$number"
}

# Processor time of all the threads of process $1 so far, in nanoseconds.
cpu_ns() {
  local total=0 t run
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}

# Times the threads of process $1 have given the processor away so far (each a wake-up after).
wakeups() {
  local total=0 t n
  for t in /proc/"$1"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t" 2>/dev/null) && total=$((total + ${n:-0}))
  done
  echo "$total"
}

# Measures process $1 and the X server for $seconds: prints the program's share of one core,
# the program's and the server's together, and the program's wake-ups a second.
measure() {
  local p0 x0 w0 t0 p1 x1 w1 t1
  p0=$(cpu_ns "$1") x0=$(cpu_ns "$xvfb") w0=$(wakeups "$1") t0=${EPOCHREALTIME/./}
  sleep "$seconds"
  p1=$(cpu_ns "$1") x1=$(cpu_ns "$xvfb") w1=$(wakeups "$1") t1=${EPOCHREALTIME/./}
  kill -0 "$1" 2>/dev/null || { echo "bench: the program ended early" >&2; exit 1; }
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v w=$((w1 - w0)) -v t=$((t1 - t0)) \
    'BEGIN { printf "%.4f %.4f %.2f\n", 100 * p / 1000 / t, 100 * (p + x) / 1000 / t, w * 1e6 / t }'
}

# Where the point (X, Y) of the game's screen is in the window at scale $1 (1x, 2x, ... or full):
# the window is centred on the screen, and may be larger than it.
place() {
  local scale=${1%x} x=$2 y=$3
  if [ "$1" = full ]; then
    local w=${BENCH_SCREEN:-1920x1200}
    local sw=${w%x*} sh=${w#*x}
    scale=$(( sw / 640 < sh / 400 ? sw / 640 : sh / 400 ))
    echo $(( (sw - 640 * scale) / 2 + x * scale )) $(( (sh - 400 * scale) / 2 + y * scale ))
  else
    echo $(( x * scale )) $(( y * scale ))
  fi
}

# Starts program $2 (morbane or sdl_baseline) at scale $1 with options $3..., waits for its
# first picture and sets $running, $target (its window for xprobe: by its process, whatever its
# title) and $first_ms (start to first picture). The first picture is the first that is not
# black at (200, 100) of the screen, or at (FIRST_X, FIRST_Y) when they are set.
launch() {
  local scale=$1 program=$2 path
  shift 2
  path=$build/$program
  [ "$program" = morbane ] && path=$game
  # A point that the first picture of both makes white, on the screen at every scale.
  read -r -a point <<<"$(place "$scale" "${FIRST_X:-200}" "${FIRST_Y:-100}")"
  # The server settles first: for a while after an SDL program has left it (the baseline, which
  # ends at once, more than the game), the next one may take 20 to 30 ms longer to start SDL's
  # video, which would fall on whichever program comes next.
  sleep 1.5
  local started=${EPOCHREALTIME/./}
  "$path" "$@" >/dev/null 2>"$work/errors" &
  running=$!
  target=pid:$running
  "$build/xprobe" first "$target" "${point[@]}" >"$work/first" ||
    { echo "bench: no window of $program" >&2; cat "$work/errors" >&2; exit 1; }
  first_ms=$(awk -v s="$started" '{ printf "%.1f", ($1 - s) / 1000 }' "$work/first")
  window=$(xdotool search --onlyvisible --pid "$running" 2>/dev/null | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Waits until the running program has used under 2 % of a core for 200 ms (its solver has
# stopped), up to a minute; prints how long that took, in ms.
settle() {
  local since=${EPOCHREALTIME/./} c0 c1
  for _ in $(seq 300); do
    c0=$(cpu_ns "$running")
    sleep 0.2
    c1=$(cpu_ns "$running")
    [ $((c1 - c0)) -lt 4000000 ] && break
  done
  awk -v s="$since" -v t="${EPOCHREALTIME/./}" 'BEGIN { printf "%.0f", (t - s) / 1000 - 200 }'
}

# Peak memory of the running program, in MB.
peak_mb() {
  awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$running/status"
}

# Ends the running program: the baseline at the first request, the game at the second.
finish() {
  kill -TERM "$running" 2>/dev/null || true
  sleep 0.2
  kill -TERM "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  running=""
}

keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

# The game from its start to the title's prompt, then to the first turn of stage 1 of a 4 x 4
# board at difficulty 1.
to_title() {
  keys space
  sleep 2  # the title's pause
}
to_play() {
  keys space 4 Return Y 1 Return Y 2 Return 1 Return Y
  sleep 0.5
}
