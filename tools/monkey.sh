#!/usr/bin/env bash
# The monkey: random taps, drags, holds and back presses in every scene of the build list,
# best under the sanitizer build, where any fault aborts the run.
#   tools/monkey.sh [-b BUILD_DIR] [-r ROUNDS] [-s SECONDS] [-S FIRST_SEED]
#                   [-w WHOLE_SECONDS] [-f FLOOR]
# Each round starts every scene once with its own seed; a failing run prints the command
# that plays it again. Then one run of the whole game from the splash (with our own
# adverts) says what it covered: different scenes, buttons fired, panels opened, gate
# openings and kinds of advert. FLOOR, such as "scenes=3,buttons=4,gate=1", fails the
# script when that run covers less. Ends with 0 when every run was clean and the floor held.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=build-asan ROUNDS=1 SECS=30 SEED=1 WHOLE=60 FLOOR=
while getopts "b:r:s:S:w:f:" opt; do
  case $opt in
    b) BUILD=$OPTARG ;;
    r) ROUNDS=$OPTARG ;;
    s) SECS=$OPTARG ;;
    S) SEED=$OPTARG ;;
    w) WHOLE=$OPTARG ;;
    f) FLOOR=$OPTARG ;;
    *) echo "usage: tools/monkey.sh [-b BUILD_DIR] [-r ROUNDS] [-s SECONDS] [-S FIRST_SEED] [-w WHOLE_SECONDS] [-f FLOOR]"
       exit 2 ;;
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

runs=0 failed=0 taps=0 drags=0 holds=0 backs=0 scenes=0 gameTime=0 buttons=0 panels=0 gates=0
declare -A contentErrors=()
declare -A covered=()
started=$(date +%s)

# One monkey run: its output in $out; a failure is counted and printed.
monkey_run() {
  out=$("$APP" "${args[@]}" 2>&1)
  rc=$?
  ((runs++))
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
    return 1
  fi
  if line=$(grep -E "^monkey: [0-9]" <<<"$out" | tail -n 1); then
    read -r t d h b <<<"$(sed -E 's/monkey: ([0-9]+) taps, ([0-9]+) drags, ([0-9]+) holds, ([0-9]+) back.*/\1 \2 \3 \4/' <<<"$line")"
    ((taps += t, drags += d, holds += h, backs += b))
  fi
  if line=$(grep -E "^monkey covered: " <<<"$out" | tail -n 1); then
    read -r bu pa ga <<<"$(sed -E 's/.* buttons ([0-9]+).* panels ([0-9]+).* gate ([0-9]+).*/\1 \2 \3/' <<<"$line")"
    ((buttons += bu, panels += pa, gates += ga))
  fi
  while IFS= read -r err; do contentErrors["$err"]=1; done < <(grep -E "^content: " <<<"$out")
  return 0
}

for ((round = 0; round < ROUNDS; round++)); do
  for ((scene = 0; scene < count; scene++)); do
    seed=$((SEED + round * 1000 + scene))
    args=(--headless --scene "$scene" --monkey "$seed" --seed "$seed" --seconds "$SECS"
          --data-dir "$WORK/data-$round")
    [ $round -eq 0 ] && ((scenes++))
    ((gameTime += SECS))
    monkey_run
  done
done

# The whole game from the splash, with adverts, in a fresh data folder: what it covers.
whole=""
if [ "$WHOLE" != 0 ]; then
  args=(--headless --monkey "$SEED" --seed "$SEED" --seconds "$WHOLE" --ads house --data-dir "$WORK/data-whole")
  ((gameTime += WHOLE))
  if monkey_run; then
    whole=$(grep -E "^monkey covered: " <<<"$out" | tail -n 1)
    echo "monkey: the whole game for $WHOLE s (seed $SEED): ${whole#monkey }"
    for kind in scenes buttons panels gate adverts; do
      covered[$kind]=$(sed -nE "s/.*[ :]$kind ([0-9]+).*/\1/p" <<<"$whole")
    done
  fi
fi
short=0
if [ -n "$FLOOR" ]; then
  IFS=, read -ra floors <<<"$FLOOR"
  for f in "${floors[@]}"; do
    kind=${f%%=*} least=${f#*=}
    got=${covered[$kind]:-0}
    if [ "$got" -lt "$least" ]; then
      echo "monkey: the whole game covered $kind $got, less than the floor of $least"
      short=1
    fi
  done
fi

for err in "${!contentErrors[@]}"; do echo "monkey: logged on the way: $err"; done
echo "monkey: $runs runs over $scenes scenes, $gameTime s of game time in $(( $(date +%s) - started )) s:" \
     "$taps taps, $drags drags, $holds holds, $backs back presses; $buttons buttons fired, $panels panels" \
     "and the gate $gates times opened, run by run; $failed failed"
[ $failed -eq 0 ] && [ $runs -gt 0 ] && [ $short -eq 0 ]
