#!/usr/bin/env bash
# Checks every HEX image of the golden cases and examples with Debian's srecord: its
# canonical rewrite (16 bytes a record, 2-byte addresses, CR LF) must equal the file
# byte for byte, and where the case also has a symbol file, the image must hold exactly
# its code words. Images without an end record are the cut ones of writer errors and
# are skipped. Exit 77 (skipped) when srecord is not installed.
#   srecord_check.sh PROJECT_ROOT WORK_DIR
set -uo pipefail
root=$1
work=$2
if ! command -v srec_cat >/dev/null || ! command -v srec_cmp >/dev/null; then
  echo "srec_cat/srec_cmp not found: install Debian's srecord (apt-get install srecord) to check the HEX images"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
checked=0
words=0
cut=0
failed=0
while IFS= read -r -d '' hex; do
  if ! grep -q $'^:00000001FF\r$' "$hex"; then
    cut=$((cut + 1))
    continue
  fi
  canon="$work/canon.hex"
  if ! srec_cat "$hex" -Intel -Output "$canon" -Intel -Output_Block_Size 16 -Address_Length=2 \
       -line-termination=crlf 2>"$work/err" || ! cmp -s "$hex" "$canon"; then
    echo "FAIL $hex: not what srec_cat writes for it"
    cat "$work/err"
    failed=1
    continue
  fi
  checked=$((checked + 1))
  sym="${hex%.hex}.sym"
  if [ -f "$sym" ]; then
    # The symbol file: address, code and text of each code line, then FIMINST. The image
    # holds the first 128 code words in order, then zero words.
    python3 - "$sym" "$work/words.bin" <<'PY' || { echo "FAIL $sym: cannot read its code words"; failed=1; continue; }
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
words = []
i = 0
while lines[i] != b"FIMINST" and not lines[i].startswith(b"FIMINST"):
    words.append(int(lines[i + 1], 16))
    i += 3
words = (words + [0] * 128)[:128]
open(sys.argv[2], "wb").write(b"".join(w.to_bytes(2, "big") for w in words))
PY
    if ! srec_cmp "$hex" -Intel "$work/words.bin" -Binary >"$work/err" 2>&1; then
      echo "FAIL $hex: its data are not the code words of $sym"
      cat "$work/err"
      failed=1
    fi
    words=$((words + 1))
  fi
done < <(find "$root/tests/golden/cases" "$root/examples/expected" -name '*.hex' -print0 | sort -z)
echo "$checked HEX images match srec_cat's canonical form, $words of them hold their symbol file's code words; $cut cut images skipped"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ]
