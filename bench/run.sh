#!/usr/bin/env bash
# ./dev bench: every figure of docs/performance.md, each beside its goal and, where there
# is one, beside SDL's own testsprite2 measured in the same run. Windows open on a virtual
# X display of their own (Xvfb, 1280x720 game windows) unless BENCH_DISPLAY names one.
# BENCH_QUICK=1 measures a few scenes instead of all of them.
set -uo pipefail
cd "$(dirname "$0")/.."
GAME=build/sweetlab
PEER_DIR=/usr/libexec/installed-tests/SDL2
PEER=$PEER_DIR/testsprite2
REPLAY=tests/replays/flow_play_through.replay
TICK=$(getconf CLK_TCK)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null' EXIT

if [ -n "${BENCH_DISPLAY:-}" ]; then
  export DISPLAY=$BENCH_DISPLAY
else
  for n in $(seq 90 99); do [ -e /tmp/.X11-unix/X$n ] || { DISPLAY_NUM=$n; break; }; done
  Xvfb :$DISPLAY_NUM -screen 0 2600x1500x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$DISPLAY_NUM
  sleep 1
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

say() { printf '%-44s %s\n' "$1" "$2"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# CPU of a run, as % of one core, between WARM and WARM+SPAN seconds of real time.
window_cpu() {
  local warm=$1 span=$2; shift 2
  "$GAME" --wall-seconds $((warm + span + 1)) "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$warm"; local a; a=$(cpu_ticks $pid)
  sleep "$span"; local b; b=$(cpu_ticks $pid)
  wait $pid 2>/dev/null
  echo $(( (b - a) * 100 / (span * TICK) ))
}

echo "== sprites: frames per second, 1280x720 window, both pinned to the same four cores"
# Row one is the work testsprite2 draws by default (upright 32 px sprites, nearest
# filtering), row two the game's own (turning, linear); the peer runs between our runs.
PIN=${BENCH_CPUS:-0-3}
median() { sort -n | sed -n 2p; }
for n in ${BENCH_SPRITES:-1000 3000 10000}; do
  # Three pairs, ours then the peer's, each within the same minute; the medians are printed.
  : >"$WORK/eq"; : >"$WORK/turn"; : >"$WORK/peer"
  for round in 1 2 3; do
    rows=$(taskset -c "$PIN" "$GAME" --bench sprites "$n" 2>/dev/null | sed -n 's/.* = \([0-9.]*\) fps.*/\1/p')
    echo "$rows" | sed -n 1p >>"$WORK/eq"; echo "$rows" | sed -n 2p >>"$WORK/turn"
    # Stopped as a window close would, it prints its average over the whole run last.
    (cd "$PEER_DIR" && taskset -c "$PIN" timeout -s INT 8 "$PEER" --geometry 1280x720 "$n" 2>&1 |
      sed -n 's/.*INFO: \([0-9.]*\) frames per second.*/\1/p' | tail -1) >>"$WORK/peer"
  done
  equal=$(median <"$WORK/eq"); turning=$(median <"$WORK/turn"); peer=$(median <"$WORK/peer")
  ratio=$(awk -v a="${equal:-0}" -v b="${peer:-0}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }')
  say "  N=$n, testsprite2's work: ours / peer" "${equal:-?} / ${peer:-?} fps = ${ratio}x (goal: 1.0x; medians of 3)"
  say "  N=$n, our work (turning, linear)" "${turning:-?} fps"
done

echo "== a window where the child touches nothing: % of one core"
# Each scene as a child leaves it, at 1280x720 and 2560x1440 side by side: while its endless
# pulses play (4-8 s, the scene's own start over), and once they rest (they rest 10 s after
# the last touch or anything new; measured 15-19 s).
D=$WORK/idle; mkdir -p "$D"
"$GAME" --headless --seconds 0.1 --data-dir "$D" >/dev/null 2>&1  # settings in place
mapfile -t SCENES < <(sed -n 's/^  - \([A-Za-z0-9_]*\).*/\1/p' content/build.yaml)
[ -n "${BENCH_QUICK:-}" ] && SCENES=(Scene1 selection jelly eatjelly)
# Two spans of one run: "playing resting" as % of one core.
two_spans() {
  "$GAME" --wall-seconds 20 "$@" >/dev/null 2>&1 &
  local pid=$! a b c d
  sleep 4; a=$(cpu_ticks $pid); sleep 4; b=$(cpu_ticks $pid)
  sleep 7; c=$(cpu_ticks $pid); sleep 4; d=$(cpu_ticks $pid)
  wait $pid 2>/dev/null
  echo "$(( (b - a) * 100 / (4 * TICK) )) $(( (d - c) * 100 / (4 * TICK) ))"
}
worst=(0 0 0 0)
printf '  %-22s %18s %18s\n' scene "1280x720 play/rest" "2560x1440 play/rest"
for s in "${SCENES[@]}"; do
  [ "$s" = splash ] && continue  # it moves on to the menu by itself
  mkdir -p "$D/$s"; cp "$D"/*.db "$D/$s/" 2>/dev/null
  two_spans --data-dir "$D" --scene "$s" >"$WORK/small" &
  small=$!
  big=$(two_spans --data-dir "$D/$s" --size 2560x1440 --scene "$s"); wait $small
  read -r p1 r1 <"$WORK/small"; read -r p2 r2 <<<"$big"
  printf '  %-22s %10s %% / %2s %% %10s %% / %2s %%\n' "$s" "$p1" "$r1" "$p2" "$r2"
  i=0; for v in $p1 $r1 $p2 $r2; do [ "$v" -gt "${worst[$i]}" ] && worst[$i]=$v; i=$((i + 1)); done
done
say "  worst, 1280x720" "${worst[0]} % playing, ${worst[1]} % at rest (goal: 10 %)"
say "  worst, 2560x1440" "${worst[2]} % playing, ${worst[3]} % at rest (goal: 25 %)"
c=$(window_cpu 3 5 --content tests/fixtures/app --fixtures --data-dir "$D" --scene second)
say "  a scene with nothing moving" "$c % (goal: 1 %)"
c=$(window_cpu 4 5 --data-dir "$D" --scene Scene1 --hide-after 2)
say "  the menu, window hidden" "$c % (goal: ~0 %, music paused)"

echo "== memory: peak resident set, windowed"
D=$WORK/mem; mkdir -p "$D"
/usr/bin/time -o "$WORK/ours.rss" -f '%M' "$GAME" --data-dir "$D" --seconds 50 --replay "$REPLAY" \
  --dump 12:$D/a.json --dump 24:$D/b.json --dump 36:$D/c.json --dump 44:$D/d.json >/dev/null 2>&1
(cd "$PEER_DIR" && /usr/bin/time -o "$WORK/peer.rss" -f '%M' timeout -s INT 8 "$PEER" --geometry 1280x720 0 >/dev/null 2>&1)
ours=$(tail -1 "$WORK/ours.rss"); peer=$(tail -1 "$WORK/peer.rss")
say "play-through / testsprite2 bare window" "$((ours / 1024)) / $((peer / 1024)) MiB (goal: peer + 25 = $((peer / 1024 + 25)) MiB)"
tex=$(cat "$D"/*.json 2>/dev/null | grep -o '"textures":{"count":[0-9]*,"bytes":[0-9]*}' | sed 's/.*"bytes":\([0-9]*\)}/\1/' | sort -n | tail -1)
say "live textures, most seen in the dumps" "$(( ${tex:-0} / 1048576 )) MiB (goal: 32 MiB)"

echo "== headless play-through: game seconds per real second, start to exit"
best() { sort -n | head -1; }
for where in /dev/shm "$WORK"; do
  D=$(mktemp -d -p "$where")
  wall=$(for i in 1 2 3 4 5; do
    t0=$(date +%s%N); "$GAME" --headless --seconds 50 --replay "$REPLAY" --data-dir "$D" >/dev/null 2>&1
    echo $(( ($(date +%s%N) - t0) / 1000 )); done | best)
  rm -rf "$D"
  say "  settings on $where" "$((50 * 1000000 / wall))x real time, $((wall / 1000)) ms for 50 s (goal: 1000x)"
done
D=$(mktemp -d)
t0=$(date +%s%N); "$GAME" --headless --seconds 0.02 --data-dir "$D" >/dev/null 2>&1; t1=$(date +%s%N)
say "  start to exit of a bare run" "$(( (t1 - t0) / 1000000 )) ms"
rm -rf "$D"

echo "== heap allocations per warm frame, every scene of the build list"
if SDL_VIDEODRIVER=offscreen build/tests/scenes_warm_frames_sdl_test >"$WORK/heap.txt" 2>&1; then
  say "  every scene" "0 (goal: 0)"
else
  grep "allocations in" "$WORK/heap.txt" | sed 's/^/  /'
fi

echo "== scene switches: the frame that loads a scene, drawn (goal: cold 50 ms, warm and rested 30 ms)"
D=$(mktemp -d)
"$GAME" --bench switches --data-dir "$D" 2>/dev/null | grep ': slowest' | sed 's/^bench switches /  /'
rm -rf "$D"

echo "== start-up: first frame"
D=$WORK/start; mkdir -p "$D"
"$GAME" --headless --seconds 0.1 --data-dir "$D" >/dev/null 2>&1
h=$("$GAME" --headless --seconds 0.1 --data-dir "$D" 2>&1 | sed -n 's/.*first frame after \([0-9]*\) ms/\1/p')
w=$("$GAME" --wall-seconds 1 --data-dir "$D" 2>&1 | sed -n 's/.*first frame after \([0-9]*\) ms/\1/p')
say "  headless / windowed, warm cache" "$h / $w ms"
# Exec to the first present of a 1280x720 window, ours and testsprite2's, both timed by the
# same preloaded shim (bench/firstpresent.c), interleaved; "kept" keeps the data dir.
if cc -O2 -shared -fPIC -o "$WORK/firstpresent.so" bench/firstpresent.c -ldl 2>/dev/null; then
  first_present() {
    : >"$WORK/present"
    FIRSTPRESENT_OUT=$WORK/present FIRSTPRESENT_EXIT=1 FIRSTPRESENT_T0=$(date +%s%N) \
      LD_PRELOAD=$WORK/firstpresent.so timeout 10 "$@" >/dev/null 2>&1
    sed -n 's/firstpresent: \([0-9.]*\) ms/\1/p' "$WORK/present"
  }
  min_median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.0f %.0f", a[1], a[int((NR + 1) / 2)] }'; }
  : >"$WORK/kept"; : >"$WORK/fresh"; : >"$WORK/peer1"
  for round in 1 2 3 4 5 6 7; do
    first_present "$GAME" --wall-seconds 5 --data-dir "$D" >>"$WORK/kept"
    rm -rf "$D/fresh"; first_present "$GAME" --wall-seconds 5 --data-dir "$D/fresh" >>"$WORK/fresh"
    (cd "$PEER_DIR" && first_present ./testsprite2 --geometry 1280x720 0) >>"$WORK/peer1"
  done
  read -r pmin pmed < <(min_median <"$WORK/peer1")
  for row in kept fresh; do
    read -r omin omed < <(min_median <"$WORK/$row")
    say "  window, exec to first present, data $row" "$omin / $omed ms, peer $pmin / $pmed ms (min / median of 7; goal: peer + 30)"
  done
fi

echo "== package: stripped binary, content and its compiled form, assets and sounds"
strip -o "$WORK/sweetlab.stripped" "$GAME"
bin=$(stat -c %s "$WORK/sweetlab.stripped")
# The SDL side ships as a module beside it.
for m in build/lib/sweetlab/*.so; do
  [ -f "$m" ] && strip -o "$WORK/module.stripped" "$m" && bin=$(( bin + $(stat -c %s "$WORK/module.stripped") ))
done
# The compiled content ships beside the content it was made from.
data=$(du -sbL content assets build/share/sweetlab/sounds build/share/sweetlab/content.form | awk '{ s += $1 } END { print s }')
snd=$(du -sb build/share/sweetlab/sounds | cut -f1)
say "  total (sounds as Ogg Vorbis)" "$(( (bin + data) / 1000 )) kB, sounds $((snd / 1000)) kB (goal: 4000 kB)"
