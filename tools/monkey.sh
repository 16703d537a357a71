#!/usr/bin/env bash
# The monkey: random taps, drags, holds and back presses in every scene of the build list,
# best under the sanitizer build, where any fault aborts the run.
#   tools/monkey.sh [-b BUILD_DIR] [-r ROUNDS] [-s SECONDS] [-S FIRST_SEED]
# Each round starts every scene once with its own seed; a failing run prints the command
# that plays it again. Ends with 0 when every run was clean.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=build-asan ROUNDS=1 SECS=30 SEED=1
while getopts "b:r:s:S:" opt; do
  case $opt in
    b) BUILD=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    s) SECS=$OPTARG ;;
    S) SEED=$OPTARG ;;
    *) echo "usage: tools/monkey.sh [-b BUILD_DIR] [-r ROUNDS] [-s SECONDS] [-S FIRST_SEED]"; exit 2 ;;
  esac
done
APP=$BUILD/sweetlab
[ -x "$APP" ] || { echo "monkey: no $APP; build it first"; exit 2; }

# The build list, from the game's own --help: "scenes ...:" then "0 splash, 1 Scene1, ...".
count=$("$APP" --help | sed -n '/^scenes/,$p' | grep -oE '[0-9]+ [A-Za-z_][A-Za-z0-9_]*' | wc -l)
[ "$count" -gt 0 ] || { echo "monkey: $APP --help lists no scenes"; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sweetlab-monkey-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

runs=0 failed=0 taps=0 drags=0 holds=0 backs=0 scenes=0
declare -A contentErrors=()
started=$(date +%s)
for ((round = 0; round < ROUNDS; round++)); do
  for ((scene = 0; scene < count; scene++)); do
    seed=$((SEED + round * 1000 + scene))
    args=(--headless --scene "$scene" --monkey "$seed" --seed "$seed" --seconds "$SECS"
          --data-dir "$WORK/data-$round")
    out=$("$APP" "${args[@]}" 2>&1)
    rc=$?
    ((runs++))
    [ $round -eq 0 ] && ((scenes++))
    if ! grep -q "^stage: scene" <<<"$out"; then
      echo "monkey: the game does not start:"
      tail -n 20 <<<"$out" | sed 's/^/  | /'
      exit 1
    fi
    if [ $rc -ne 0 ] || grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" <<<"$out"; then
      ((failed++))
      echo "monkey: FAILED with exit $rc; again with:"
      echo "  $APP ${args[*]}"
      tail -n 40 <<<"$out" | sed 's/^/  | /'
      continue
    fi
    if line=$(grep -E "^monkey: " <<<"$out" | tail -n 1); then
      read -r t d h b <<<"$(sed -E 's/monkey: ([0-9]+) taps, ([0-9]+) drags, ([0-9]+) holds, ([0-9]+) back.*/\1 \2 \3 \4/' <<<"$line")"
      ((taps += t, drags += d, holds += h, backs += b))
    fi
    while IFS= read -r err; do contentErrors["$err"]=1; done < <(grep -E "^content: " <<<"$out")
  done
done

for err in "${!contentErrors[@]}"; do echo "monkey: logged on the way: $err"; done
echo "monkey: $runs runs over $scenes scenes, $((SECS * runs)) s of game time in $(( $(date +%s) - started )) s:" \
     "$taps taps, $drags drags, $holds holds, $backs back presses; $failed failed"
[ $failed -eq 0 ] && [ $runs -gt 0 ]
