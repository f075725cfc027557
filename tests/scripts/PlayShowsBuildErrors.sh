#!/usr/bin/env bash
# A fresh copy of the tree with a deliberate compile error: ./scripts/play
# must show the build's steps, then the compiler's error and what to do, and
# exit non-zero. The copy has no build/ of its own, as a fresh clone has none.
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/gloamrest-play-XXXXXX")
trap 'rm -rf "$work"' EXIT

# What a clone holds: the tracked files as they are now (edits included).
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && xargs -0 cp --parents -t "$work" 2>/dev/null) || true
# Every source includes this header, so the first step to finish fails.
header=$work/include/gloamrest/engine/core/Component.h
[[ -f $header ]] || { echo "no $header in the copy"; exit 1; }
echo 'static_assert(false, "deliberate-play-test-error");' >>"$header"

set +e
output=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY ./scripts/play 2>&1)
status=$?
set -e
printf '%s\n' "$output" | tail -n 30
fail() { echo "FAIL: $*"; exit 1; }
((status != 0)) || fail "scripts/play exited 0 on a broken build"
grep -qE '^\[[0-9]+/[0-9]+\] ' <<<"$output" || fail "no build step line was shown"
grep -q 'deliberate-play-test-error' <<<"$output" || fail "the compiler's error was not shown"
grep -q 'Component.h' <<<"$output" || fail "the failing file was not named"
grep -q 'What to do' <<<"$output" || fail "no advice was given"
echo "PASS"
