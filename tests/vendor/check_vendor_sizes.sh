#!/usr/bin/env bash
# A vendor directory with a file of the wrong size must stop the configuration
# and name the item; the same file at the right size is taken.
# Usage: check_vendor_sizes.sh <source dir>
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "vendor: $*" >&2; exit 1; }

item=SirenKernel
length=$(grep -oE "^ *$item=[0-9]+" "$source_dir/src/images/items.cmake" | cut -d= -f2)
[ -n "$length" ] || fail "$item is not in items.cmake"
mkdir "$work/vendor"
configure() {
    cmake -S "$source_dir" -B "$work/build" -G Ninja -DVESTA_BUILD_GUI=OFF \
        -DVESTA_VENDOR_DIR="$work/vendor" >"$work/out" 2>&1
}

head -c $((length + 1)) /dev/zero >"$work/vendor/$item"
if configure; then fail "a $((length + 1))-byte $item was accepted"; fi
grep -q "$item: $work/vendor/$item has $((length + 1)) bytes, the item has $length" "$work/out" ||
    fail "the refusal does not name $item: $(cat "$work/out")"

head -c "$length" /dev/zero >"$work/vendor/$item"
configure || fail "a $length-byte $item was refused: $(cat "$work/out")"
grep -q "images: $item from $work/vendor/$item" "$work/out" || fail "$item was not taken from the vendor directory"
