#!/usr/bin/env bash
# Builds the release preset's runner (or takes the binary given) and checks that it is hardened:
# PIE, full RELRO (read-only relocations, bound at load), stack protector, fortified libc calls
# and CET branch markers. Exits 1 naming every missing property.
set -euo pipefail
cd "$(dirname "$0")/.."

binary="${1:-}"
if [ -z "$binary" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target tinyband -j "$(nproc)"
  binary=build/release/tinyband
fi

failed=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "MISSING: $1"; failed=1; fi
}

header=$(readelf -h -W "$binary")
dynamic=$(readelf -d -W "$binary")
segments=$(readelf -l -W "$binary")
symbols=$(readelf --dyn-syms -W "$binary")

check "position-independent executable" 'grep -q "Type:.*DYN" <<<"$header" && grep -q "PIE" <<<"$dynamic"'
check "RELRO segment" 'grep -q "GNU_RELRO" <<<"$segments"'
check "bound at load (-z now)" 'grep -Eq "BIND_NOW|FLAGS.*NOW" <<<"$dynamic"'
check "stack protector" 'grep -q "__stack_chk_fail" <<<"$symbols"'
check "fortified libc calls" 'grep -Ev "__stack_chk_fail" <<<"$symbols" | grep -Eq "__[a-z_]+_chk"'
# The CET property note is dropped when any linked object lacks it (the C runtime's start files
# may), so the code's own branch markers are checked.
check "CET branch markers (endbr64)" '[ "$(objdump -d --no-show-raw-insn "$binary" | grep -c endbr64)" -gt 100 ]'

exit "$failed"
