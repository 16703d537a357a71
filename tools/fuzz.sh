#!/usr/bin/env bash
# Runs one libFuzzer target: scene (the scene loader) or replay (the replay parser).
#   tools/fuzz.sh BUILD_DIR scene|replay [libFuzzer options, e.g. -max_total_time=3600 -jobs=2]
# The corpus grows in BUILD_DIR/fuzz/corpus-<target>, seeded from our own scene and replay
# files; an input that breaks the target is kept as BUILD_DIR/fuzz/crash-... .
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: tools/fuzz.sh BUILD_DIR scene|replay [libFuzzer options]"; exit 2; }
build=$1 target=$2
shift 2
bin=$build/fuzz/fuzz_$target
[ -x "$bin" ] || { echo "fuzz: no $bin (the fuzzers are built when clang is installed)"; exit 2; }
case $target in
  scene) seeds=(content/scenes content/pieces tests/fixtures/content/good/scenes tests/fixtures/hostile/scenes)
         opts=(-max_len=16384) ;;
  replay) seeds=(tests/replays) opts=(-max_len=4096) ;;
  *) echo "fuzz: no target \"$target\""; exit 2 ;;
esac
corpus=$build/fuzz/corpus-$target
mkdir -p "$corpus"
exec "$bin" "${opts[@]}" -artifact_prefix="$build/fuzz/" -print_final_stats=1 "$@" "$corpus" "${seeds[@]}"
