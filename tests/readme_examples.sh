#!/usr/bin/env bash
# The README's example runs, typed as a reader would at the top of a checkout: each ends
# as the README says, and none leaves a file at the top (what they write goes into build/).
# usage: readme_examples.sh CHECKOUT SWEETLAB
set -euo pipefail
src=$1
app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The top of a checkout, as the examples see it: tests/ and a build/ with the app in it.
top=$work/top
mkdir -p "$top/build"
ln -s "$src/tests" "$top/tests"
ln -s "$app" "$top/build/sweetlab"

# Every code span that runs the app with flags; the README wraps long ones over lines.
mapfile -t examples < <(tr '\n' ' ' <"$src/README.md" | grep -o '`[^`]*sweetlab --[^`]*`' | tr -d '`')
[ ${#examples[@]} -ge 4 ] || { echo "only ${#examples[@]} examples found in README.md"; exit 1; }

failed=0
run() {  # run EXPECTED-EXIT COMMAND [MESSAGE]
    local code=0
    (cd "$top" && XDG_DATA_HOME=$work/data HOME=$work/home bash -c "$2") >"$work/out" 2>&1 || code=$?
    if [ "$code" != "$1" ]; then
        echo "FAILED (exit $code, not $1): $2"; tail -5 "$work/out"; failed=1
    elif [ -n "${3:-}" ] && ! grep -qF -- "$3" "$work/out"; then
        echo "FAILED (no \"$3\"): $2"; failed=1
    else
        echo "ok (exit $code): $2"
    fi
}

for cmd in "${examples[@]}"; do
    # A window example (the autoplay demo) runs until it is closed: not one for a test.
    [[ $cmd == *--headless* ]] || { echo "skipped (a window): $cmd"; continue; }
    cmd=${cmd//\/tmp\/sl/$work/sl}  # the unlock's data folder, our own
    case $cmd in
        *ads_unlock_fill*)
            # The README: the first run unlocks; the same run again finds the lock gone.
            run 0 "$cmd"
            run 3 "$cmd" 'no active object "lock_sauce5"'
            ;;
        *) run 0 "$cmd" ;;
    esac
done

left=$(cd "$top" && ls -A | grep -vx -e build -e tests || true)
if [ -n "$left" ]; then
    echo "FAILED: the examples left files at the top of the checkout:"; echo "$left"; failed=1
fi
[ -f "$top/build/menu-4x3.png" ] || { echo "FAILED: the screen-shape example wrote no build/menu-4x3.png"; failed=1; }
exit $failed
