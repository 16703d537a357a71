#!/usr/bin/env bash
# The README's strip of frames from autoplay: the game makes a jelly by itself, and a
# frame is taken a moment after each thing it does (the moments come from the run's own
# timed log, so the strip follows the game when its timings change).
# tools/autoplay-strip.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-docs/screenshots/autoplay-strip.png}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy
RUN=(--headless --autoplay jelly --data-dir "$WORK/data" --seed 1)

"$BUILD/sweetlab" "${RUN[@]}" --log-times --log "$WORK/run.log" >/dev/null 2>&1
# The game time of the first log line holding TEXT, plus SECONDS.
at() {
  local t
  t=$(grep -m1 -F "$1" "$WORK/run.log" | sed -E 's/^\[([0-9.]+)\].*/\1/')
  [ -n "$t" ] || { echo "autoplay-strip: the run never logged \"$1\"" >&2; exit 1; }
  awk -v t="$t" -v d="$2" 'BEGIN { printf "%.3f", t + d }'
}
shots=(
  "$(at 'autoplay: tap jelly' -0.2)"        # the sweet picked
  "$(at 'autoplay: tap powder' 2.2)"        # the third ingredient poured
  "$(at 'autoplay: stir mixer2' 1.6)"       # stirring
  "$(at 'autoplay: drag pipe2' 3.5)"        # the piping bag over the mould
  "$(at 'autoplay: drag loli2' 0.45)"       # on its way into the fridge
  "$(at 'autoplay: tap next' -0.1)"         # decorated, the arrow come in
  "$(at 'value of j 5' 0.3)"                # five bites in
)
args=()
for i in "${!shots[@]}"; do args+=(--screenshot "${shots[$i]}:$WORK/$i.png"); done
"$BUILD/sweetlab" "${RUN[@]}" "${args[@]}" >/dev/null 2>&1
"$BUILD/strip" "$OUT" 160 $(for i in "${!shots[@]}"; do echo "$WORK/$i.png"; done)
echo "autoplay-strip: wrote $OUT (frames at ${shots[*]} s)"
