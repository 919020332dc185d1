#!/usr/bin/env bash
# Memory exhausted under `ulimit -v` (an optimised build: AddressSanitizer builds cannot run
# under a limit of virtual memory): a 3,000,000-line source and a description of 1,500,000
# instructions, through the console program and through the JNI library in a JVM, in both
# modes. Each run must end with "ERRO: MEMORIA INSUFICIENTE" in the mode's form (the
# status form while the description loads), exit status 1 from the console program, 0
# from the native call with no exception in the JVM, no other text on standard error (a
# console run whose report went to debug.inf alone has that report there too, as
# debug.inf holds it), and the inputs unchanged. The same limits let the bundled example
# succeed. Before them, the bundled example under every limit from the smallest at which
# the program starts to 4 MB, in steps of 20 KB.
#
# t7tool, when the build has it: run and lint of the bundled example under every limit
# from the smallest at which t7tool starts to 10 MB, in steps of 20 KB, each ending with
# the command's own output or "t7tool: memoria insuficiente" on standard error and exit
# status 1, never otherwise (an abort before main was one); lint and run of the large
# source, and a run of a loop that writes a word on each turn to 200,000,000 steps, under
# the same kind of limit, with that report.
#
#   tests/robust/out_of_memory_ulimit.sh BUILD_DIR
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: out_of_memory_ulimit.sh BUILD_DIR}" && pwd)
z7ari=$build/z7ari
work=$(mktemp -d "${TMPDIR:-/tmp}/z7oom-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

source_limit=400000       # KiB: the source needs about 136 bytes a line
description_limit=150000  # KiB
jvm_limit=1200000         # KiB: a JVM kept small, with room for the library's run but not the source's
jvm_flags=(-Xmx32m -Xss1m -XX:CompressedClassSpaceSize=32m -XX:ReservedCodeCacheSize=16m -XX:MaxMetaspaceSize=32m
  -XX:+UseSerialGC -XX:-UsePerfData -Xcheck:jni)

python3 "$repo/bench/gen_program.py" 3000000 -o BIG.ASM
python3 "$repo/bench/gen_description.py" 1500000 -o huge.isa
cp "$repo/examples/z7.isa" z7.isa
cp "$repo/examples/tabela.asm" tabela.asm
sums_before=$(sha256sum BIG.ASM huge.isa z7.isa tabela.asm)

report_console=$'ERRO: MEMORIA INSUFICIENTE\r\n\r\n'
report_status=$'ERRO: MEMORIA INSUFICIENTE\r\n'
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Compares a file with bytes given in a shell variable, exactly.
same_bytes() { cmp -s "$1" <(printf '%s' "$2"); }
ends_with() {
  local size=${#2}
  [ "$(tail -c "$size" "$1" | od -An -tx1)" = "$(printf '%s' "$2" | od -An -tx1)" ]
}

# The banner: what a console run prints before the description is read.
"$z7ari" tabela.asm - - z7.isa >normal.out
head -c "$(head -n 12 normal.out | wc -c)" normal.out >banner.out

# name limit-KiB mode(c|d) source description
run_console_program() {
  local name=$1 limit=$2 mode=$3 source=$4 description=$5
  local switch=-
  [ "$mode" = d ] && switch=-D
  printf 'stale' >debug.inf
  set +e
  (ulimit -v "$limit" && exec "$z7ari" "$source" -l "$switch" "$description") >"$name.out" 2>"$name.err"
  local rc=$?
  set -e
  [ "$rc" = 1 ] || fail "$name: exit status $rc, not 1"
  if [ "$name" = description_console ]; then
    same_bytes "$name.err" "$report_status" || fail "$name: standard error: $(head -c 300 "$name.err" | od -c | head -3)"
  else
    [ ! -s "$name.err" ] || fail "$name: standard error: $(head -c 300 "$name.err")"
  fi
  case $name in
    *description*)
      same_bytes debug.inf "$report_status" || fail "$name: debug.inf is $(head -c 100 debug.inf | od -c | head -3)"
      if [ "$mode" = c ]; then
        cmp -s "$name.out" banner.out || fail "$name: standard output is not the banner alone"
      else
        [ ! -s "$name.out" ] || fail "$name: standard output is not empty"
      fi ;;
    *)
      if [ "$mode" = c ]; then
        ends_with "$name.out" "$report_console" || fail "$name: standard output does not end with the report"
        cmp -s <(head -c "$(wc -c <banner.out)" "$name.out") banner.out || fail "$name: no banner first"
        same_bytes debug.inf stale || fail "$name: debug.inf was written in console mode"
      else
        same_bytes debug.inf "$report_status" || fail "$name: debug.inf is $(head -c 100 debug.inf | od -c | head -3)"
        [ ! -s "$name.out" ] || fail "$name: standard output is not empty"
      fi ;;
  esac
  echo "ran $name"
}

# Every limit from the smallest at which the program starts (below it the system cannot
# load it and the shell reports 127) to 4 MB, in steps of 20 KB, in both modes: each run
# ends with success or the report, in the forms above, and never otherwise.
"$z7ari" tabela.asm -l - z7.isa >clean.out
is_prefix() { cmp -s "$1" <(head -c "$(wc -c <"$1")" "$2"); }
# The smallest limit at which the program starts: below it the loader reports 127, and far
# below it the loader itself may crash (139) before it gets to report.
status_at() {  # limit switch
  set +e
  { (ulimit -v "$1" && exec "$z7ari" tabela.asm -l "$2" z7.isa) >/dev/null 2>&1; } 2>/dev/null
  echo $?
  set -e
}
seen_127=0
sweep_start=1000
while [ "$sweep_start" -le 4096 ]; do
  console_status=$(status_at "$sweep_start" -)
  debug_status=$(status_at "$sweep_start" -D)
  if [ "$console_status" = 127 ] || [ "$debug_status" = 127 ]; then
    seen_127=1
  elif [ "$seen_127" = 1 ] || { [ "$console_status" != 139 ] && [ "$debug_status" != 139 ]; }; then
    break
  fi
  sweep_start=$((sweep_start + 20))
done
swept=0
for ((limit = sweep_start; limit <= 4096; limit += 20)); do
  for mode in c d; do
    switch=-
    [ "$mode" = d ] && switch=-D
    printf 'stale' >debug.inf
    set +e
    (ulimit -v "$limit" && exec "$z7ari" tabela.asm -l "$switch" z7.isa) >sweep.out 2>sweep.err
    rc=$?
    set -e
    ok=0
    if [ "$mode" = c ]; then
      head -c -"${#report_console}" sweep.out >sweep.before 2>/dev/null || true
      if [ "$rc" = 0 ]; then
        cmp -s sweep.out clean.out && [ ! -s sweep.err ] && same_bytes debug.inf stale && ok=1
      elif [ "$rc" = 1 ]; then
        # The report on the console after what a full run printed up to there, or (while the
        # description loads) in debug.inf and on standard error after the banner.
        if ends_with sweep.out "$report_console" && is_prefix sweep.before clean.out && [ ! -s sweep.err ] &&
          same_bytes debug.inf stale; then
          ok=1
        elif is_prefix sweep.out clean.out && same_bytes sweep.err "$report_status" &&
          same_bytes debug.inf "$report_status"; then
          ok=1
        fi
      fi
    else
      if [ "$rc" = 0 ]; then
        same_bytes debug.inf 0 && [ ! -s sweep.out ] && [ ! -s sweep.err ] && ok=1
      elif [ "$rc" = 1 ]; then
        same_bytes debug.inf "$report_status" && [ ! -s sweep.out ] && [ ! -s sweep.err ] && ok=1
      fi
    fi
    [ "$ok" = 1 ] || fail "sweep at $limit KiB ($mode): exit status $rc, standard output $(head -c 80 sweep.out | od -c | head -2 | tr -s ' '), standard error $(head -c 80 sweep.err)"
    swept=$((swept + 1))
  done
done
echo "swept $swept runs from $sweep_start KiB to 4096 KiB"

run_console_program source_console "$source_limit" c BIG.ASM z7.isa
run_console_program source_debug "$source_limit" d BIG.ASM z7.isa
run_console_program description_console "$description_limit" c tabela.asm huge.isa
run_console_program description_debug "$description_limit" d tabela.asm huge.isa

# The limits themselves leave room for an ordinary run.
for limit in "$source_limit" "$description_limit"; do
  rm -f debug.inf
  (ulimit -v "$limit" && exec "$z7ari" tabela.asm -l -D z7.isa) || fail "example under $limit KiB: exit $?"
  same_bytes debug.inf 0 || fail "example under $limit KiB: debug.inf is not 0"
done

# Through the JNI library in a JVM.
if [ -f "$build/libt7sim.so" ] && command -v javac >/dev/null && command -v java >/dev/null; then
  mkdir classes
  javac -d classes "$repo/tests/java/Arquivo.java" "$repo/tests/java/JniCall.java"
  jni() {  # name mode(c|d) source
    local name=$1 mode=$2 source=$3 switch==-
    [ "$mode" = d ] && switch==-D
    printf 'stale' >debug.inf
    set +e
    (ulimit -v "$jvm_limit" && exec java "${jvm_flags[@]}" -Djava.library.path="$build" -cp classes JniCall 1 \
      =z7.isa "=$source" =-l "$switch") >"$name.out" 2>"$name.err"
    local rc=$?
    set -e
    [ "$rc" = 0 ] || fail "$name: the JVM exited with $rc: $(head -c 300 "$name.err")"
    ! grep -q "WARNING in native method\|FATAL ERROR\|Exception" "$name.err" || fail "$name: $(head -c 300 "$name.err")"
  }
  jni jni_source_debug d BIG.ASM
  same_bytes debug.inf "$report_status" || fail "jni_source_debug: debug.inf is $(head -c 100 debug.inf | od -c | head -3)"
  [ ! -s jni_source_debug.out ] || fail "jni_source_debug: standard output is not empty"
  jni jni_source_console c BIG.ASM
  ends_with jni_source_console.out "$report_console" || fail "jni_source_console: no report at the end of standard output"
  same_bytes debug.inf stale || fail "jni_source_console: debug.inf was written in console mode"
  jni jni_example d tabela.asm
  same_bytes debug.inf 0 || fail "jni_example: debug.inf is not 0 under the JVM's limit"
  echo "ran the JNI cases"
else
  echo "no libt7sim.so or no JDK: the JNI cases are skipped"
fi

# t7tool, under the same kind of limits.
t7tool=$build/t7tool
if [ -x "$t7tool" ]; then
  tool_report=$'t7tool: memoria insuficiente\n'
  cp "$repo/tests/robust/laco.asm" laco.asm
  tool_sums=$(sha256sum z7.isa tabela.asm laco.asm)
  # name limit-KiB command...: the command's own output and status, or the report alone
  # on standard error with exit status 1 (what it printed before, if anything, the start
  # of its own output).
  tool_under_limit() {
    local name=$1 limit=$2
    shift 2
    set +e
    (ulimit -v "$limit" && exec "$t7tool" "$@") >"$name.out" 2>"$name.err"
    local rc=$?
    set -e
    echo "$rc"
  }
  for command in run lint; do
    "$t7tool" "$command" z7.isa tabela.asm >"tool_$command.clean" 2>&1 || fail "t7tool $command: the clean run failed"
    start=4000
    while [ "$start" -le 10240 ]; do
      case $(tool_under_limit start "$start" "$command" z7.isa tabela.asm) in
        127 | 139) start=$((start + 20)) ;;
        *) break ;;
      esac
    done
    swept=0
    for ((limit = start; limit <= 10240; limit += 20)); do
      rc=$(tool_under_limit sweep "$limit" "$command" z7.isa tabela.asm)
      ok=0
      if [ "$rc" = 0 ]; then
        cmp -s sweep.out "tool_$command.clean" && [ ! -s sweep.err ] && ok=1
      elif [ "$rc" = 1 ]; then
        same_bytes sweep.err "$tool_report" && is_prefix sweep.out "tool_$command.clean" && ok=1
      fi
      [ "$ok" = 1 ] || fail "t7tool $command at $limit KiB: exit status $rc, standard error $(head -c 120 sweep.err)"
      swept=$((swept + 1))
    done
    echo "swept t7tool $command: $swept runs from $start KiB to 10240 KiB"
  done
  for command in run lint; do
    rc=$(tool_under_limit "tool_${command}_source" "$source_limit" "$command" z7.isa BIG.ASM)
    { [ "$rc" = 1 ] && same_bytes "tool_${command}_source.err" "$tool_report"; } ||
      fail "t7tool $command of the large source: exit status $rc, standard error $(head -c 120 "tool_${command}_source.err")"
  done
  # The loop's outputs are written as they come, so its memory stays bounded: it gets to
  # its step limit (status 4, the stop passos), or, if memory runs out all the same, the report.
  rc=$(tool_under_limit tool_loop 1000000 run z7.isa laco.asm --passos 200000000)
  { { [ "$rc" = 1 ] && same_bytes tool_loop.err "$tool_report"; } ||
    { [ "$rc" = 4 ] && [ ! -s tool_loop.err ] && grep -q '^parou: passos' tool_loop.out; }; } ||
    fail "t7tool run of the loop: exit status $rc, standard error $(head -c 120 tool_loop.err)"
  [ "$tool_sums" = "$(sha256sum z7.isa tabela.asm laco.asm)" ] || fail "an input of t7tool changed"
  echo "ran the t7tool cases"
else
  echo "no t7tool in $build: its cases are skipped"
fi

[ "$sums_before" = "$(sha256sum BIG.ASM huge.isa z7.isa tabela.asm)" ] || fail "an input changed"
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); kept $work"
  trap - EXIT
  exit 1
fi
echo "out of memory under ulimit: all cases passed"
