#!/usr/bin/env bash
# Writes app/sitcalc.order: the functions a batch run executes, most used
# first, for the linker to lay out side by side. A short run then touches
# few pages of program code (each first touch of a page costs a page fault,
# and every mapped page is torn down again at exit).
#
#   tools/hot_order.sh [SITCALC]     (default build/bin/sitcalc; needs valgrind)
#
# Run it again after larger changes of the batch path; names that no longer
# exist are ignored by the linker, new functions are laid out after the list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$root/build/bin/sitcalc}")
command -v valgrind >/dev/null || { echo "hot_order.sh: valgrind is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/*.DAT "$root"/examples/*.csv "$root/testdata/capacity/PLNA.DAT" "$root/testdata/VNTYPY.TAB" "$work"/

n=0
profile() {  # one batch run under callgrind; its functions by cost
  n=$((n + 1))
  (cd "$work" && valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg.$n" \
     "$prog" "$@" >/dev/null 2>&1 || true)
  callgrind_annotate --inclusive=no --auto=no --threshold=100 "$work/cg.$n" 2>/dev/null |
    sed -n 's/^ *[0-9,]* ([ 0-9.]*%)  [^:]*:\([^ ]*\) .*/\1/p' | sed "s/'[0-9]*\$//"
}
{
  profile --batch PLNA.DAT --report r.txt --csv out
  profile --batch VVN110.DAT --report r.txt --csv out --outages all --dot n.dot --export-matpower c.m
  profile --batch VN22.DAT --report r.txt --csv out --profile VN22_DEN.csv
  profile --batch MALA.DAT --wide
} | grep -v -e '^(below' -e '^0x' | awk 'NF && !seen[$0]++' > "$root/app/sitcalc.order"
echo "hot_order.sh: $(wc -l < "$root/app/sitcalc.order") functions in app/sitcalc.order"
