#!/usr/bin/env bash
# The youngest player's figures, from autoplay runs (the game following its own hint
# fingers at a child's pace, headless): for each sweet on a 16:9 screen, a 4:3 tablet and
# a 21:9 phone, whether the chain came home, how long it took from the menu back to the
# menu, and the longest stretch with no hint drawn, nothing to touch and no touch going
# on. Goals: home every time, a chain within 180 s, no wait longer than 5 s.
# bench/autoplay.sh [BUILD_DIR]   (default build/)
set -uo pipefail
cd "$(dirname "$0")/.."
GAME=${1:-build}/sweetlab
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
[ -x "$GAME" ] || { echo "no $GAME: build the Release tree first" >&2; exit 1; }

status=0
printf '%-10s %-6s %-5s %9s %9s  %s\n' sweet screen home chain 'long wait' 'where (waits over 5 s)'
for sweet in jelly lollipop chocolate; do
  for shape in 16:9:1280x720 4:3:1024x768 21:9:2520x1080; do
    name=${shape%:*}; size=${shape##*:}
    log=$WORK/$sweet-${name/:/x}.log
    "$GAME" --headless --autoplay "$sweet" --size "$size" --seconds 600 --data-dir "$WORK/data-$sweet-${name/:/x}" \
      --log "$log" >/dev/null 2>&1
    rc=$?
    line=$(grep -o "autoplay: $sweet from the menu and home again in .*" "$log")
    if [ $rc -ne 0 ] || [ -z "$line" ]; then
      printf '%-10s %-6s %-5s\n' "$sweet" "$name" "no ($rc)"
      status=1
      continue
    fi
    chain=$(sed -E 's/.* again in ([0-9.]+) s;.*/\1/' <<<"$line")
    wait=$(sed -E 's/.*nothing to do ([0-9.]+) s.*/\1/' <<<"$line")
    long=$(grep -o "waited [0-9.]* s with nothing to do in [a-z]* from [0-9.]* s" "$log" |
           sed -E 's/waited ([0-9.]+) s with nothing to do in ([a-z]+) from ([0-9.]+) s/\2 \3+\1/' | paste -sd, -)
    printf '%-10s %-6s %-5s %7s s %7s s  %s\n' "$sweet" "$name" yes "$chain" "$wait" "${long:--}"
    awk -v c="$chain" -v w="$wait" 'BEGIN { exit !(c > 180 || w > 5) }' && status=1
  done
done
echo "goals: home every time; a chain within 180 s; no wait over 5 s (\"scene start+length\" lists the longer ones)"
exit $status
