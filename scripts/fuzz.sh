#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...] runs the fuzz targets in build-fuzz side by side, each for that long,
# starting from its cases and from the real media if there are any. `make fuzz` builds them first.
# The input of a finding is left in build-fuzz/findings: once mended, move it to fuzz/cases/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

run_target() {
  local seconds=$1 name=$2
  local corpus=build-fuzz/corpus/$name log=build-fuzz/corpus/$name.log seeds=()
  mkdir -p "$corpus" build-fuzz/findings
  [[ -d fuzz/cases/$name ]] && seeds+=("fuzz/cases/$name")
  [[ -n ${TOVA_MEDIA_DIR:-} && $name =~ ^(asf|movie|mpeg|sound)$ ]] && seeds+=("$TOVA_MEDIA_DIR")
  if "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=32768 -timeout=120 \
    -rss_limit_mb=3072 -artifact_prefix="build-fuzz/findings/$name-" "$corpus" "${seeds[@]}" &>"$log"; then
    echo "$name: $(grep '^Done' "$log")"
  else
    tail -n 60 "$log"
    echo "$name: FAILED"
    return 1
  fi
}
export -f run_target

seconds=$1
shift
(($#)) || set -- $(basename -s .cpp fuzz/*.cpp)
printf '%s\n' "$@" | xargs -P "${JOBS:-$(nproc)}" -n 1 bash -c 'run_target "$@"' - "$seconds"
