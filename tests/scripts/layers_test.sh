#!/usr/bin/env bash
# The layer check on a small repository of its own: an include that points to a
# later folder is refused and named, one that points to an earlier folder passes.
set -euo pipefail
REPO="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/scripts" "$work/exchange/transfer" "$work/exchange/import" "$work/exchange/search"
cp "$REPO/scripts/check-layers" "$REPO/scripts/lib.sh" "$work/scripts/"
echo '#pragma once' >"$work/exchange/transfer/Record.h"
echo '#include "exchange/transfer/Record.h"' >"$work/exchange/import/Reader.cpp"
echo '#include "exchange/import/Reader.h"' >"$work/exchange/search/Search.cpp"
git -C "$work" init -q
git -C "$work" add -A

"$work/scripts/check-layers" || fail "includes of earlier folders were refused"

echo '#include "exchange/search/Search.h"' >>"$work/exchange/transfer/Record.h"
git -C "$work" add -A
if output=$("$work/scripts/check-layers"); then
    fail "an include of a later folder passed"
fi
[[ "$output" == *"exchange/transfer/Record.h:2: exchange/transfer must not include the later folder exchange/search"* ]] \
    || fail "the check said: $output"
