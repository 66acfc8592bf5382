#!/usr/bin/env bash
# Builds the release preset's runner (or takes the binary given) and checks that it is hardened:
# PIE, full RELRO (read-only relocations, bound at load), stack protector, fortified libc calls
# and CET branch markers, and the modules beside it likewise. Exits 1 naming every missing property.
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

# What the runner and every module share: RELRO bound at load, stack protector, CET branch
# markers (the CET property note is dropped when any linked object lacks it, as the C runtime's
# start files may, so the code's own markers are counted, at least `least` of them).
check_object() {  # file, label prefix, least
  local file=$1 least=$3 dynamic segments symbols
  dynamic=$(readelf -d -W "$file")
  segments=$(readelf -l -W "$file")
  symbols=$(readelf --dyn-syms -W "$file")
  check "$2RELRO segment" 'grep -q "GNU_RELRO" <<<"$segments"'
  check "$2bound at load (-z now)" 'grep -Eq "BIND_NOW|FLAGS.*NOW" <<<"$dynamic"'
  check "$2stack protector" 'grep -q "__stack_chk_fail" <<<"$symbols"'
  check "$2CET branch markers (endbr64)" '[ "$(objdump -d --no-show-raw-insn "$file" | grep -c endbr64)" -gt "$least" ]'
}

header=$(readelf -h -W "$binary")
dynamic=$(readelf -d -W "$binary")
symbols=$(readelf --dyn-syms -W "$binary")
check "position-independent executable" 'grep -q "Type:.*DYN" <<<"$header" && grep -q "PIE" <<<"$dynamic"'
# Counted, not grep -q: an early exit would break the pipe of a large symbol table.
check "fortified libc calls" '[ "$(grep -v "__stack_chk_fail" <<<"$symbols" | grep -Ec "__[a-z_]+_chk")" -gt 0 ]'
check_object "$binary" "" 100

# The modules the runner loads beside it (the SDL backends, the HTTP transport).
for module in "$(dirname "$binary")"/*.so; do
  [ -e "$module" ] && check_object "$module" "$(basename "$module"): " 10
done

exit "$failed"
