# Runs one example program through the console program and compares its outputs byte
# for byte with the expected folder. Called as
#   cmake -DZ7ARI=... -DSOURCE=.../NAME.asm -DISA=.../z7.isa -DEXPECTED=.../NAME
#         -DWORK=<scratch folder> -P run_example.cmake
#
# Two runs, each in a folder of its own under WORK that holds only copies of NAME.asm
# and z7.isa, so the names on the command line are relative:
#   listing   NAME.asm -l - z7.isa    stdout, NAME.hex and NAME.txt as expected;
#                                     no NAME.sym and no debug.inf
#   debug     NAME.asm -l -D z7.isa   nothing on stdout; NAME.sym and debug.inf as
#                                     expected, NAME.hex and NAME.txt as in the listing run
# Every mismatch is reported (with the first differing byte offset) before the test fails.
cmake_minimum_required(VERSION 3.25)

foreach(var Z7ARI SOURCE ISA EXPECTED WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_example.cmake: -D${var}=... is missing")
  endif()
endforeach()

get_filename_component(source_file ${SOURCE} NAME)
string(LENGTH "${source_file}" source_length)
math(EXPR base_length "${source_length} - 4")
string(SUBSTRING "${source_file}" 0 ${base_length} base)

set(failures "")

# Bytes are compared as the hexadecimal text of the whole file: two characters a byte.
# On a difference, finds the first differing byte: 64-byte blocks first, then bytes.
function(compare_bytes label expected_file actual_file)
  if(NOT EXISTS ${actual_file})
    set(failures "${failures}\n  ${label}: not written" PARENT_SCOPE)
    return()
  endif()
  file(READ ${expected_file} want HEX)
  file(READ ${actual_file} got HEX)
  if(want STREQUAL got)
    return()
  endif()
  string(LENGTH "${want}" want_length)
  string(LENGTH "${got}" got_length)
  if(want_length LESS got_length)
    set(common ${want_length})
  else()
    set(common ${got_length})
  endif()
  set(at 0)
  foreach(step 128 2)
    while(at LESS common)
      math(EXPR left "${common} - ${at}")
      if(left LESS step)
        set(n ${left})
      else()
        set(n ${step})
      endif()
      string(SUBSTRING "${want}" ${at} ${n} a)
      string(SUBSTRING "${got}" ${at} ${n} b)
      if(NOT a STREQUAL b)
        break()
      endif()
      math(EXPR at "${at} + ${n}")
    endwhile()
  endforeach()
  math(EXPR offset "${at} / 2")
  math(EXPR want_bytes "${want_length} / 2")
  math(EXPR got_bytes "${got_length} / 2")
  string(SUBSTRING "${want}" ${at} 32 want_here)
  string(SUBSTRING "${got}" ${at} 32 got_here)
  set(failures "${failures}\n  ${label}: first difference at byte offset ${offset} \
(expected ${want_bytes} bytes, got ${got_bytes})\n    expected from there: ${want_here}\n    got from there:      ${got_here}"
    PARENT_SCOPE)
endfunction()

# Runs the console program with the given switches in a fresh folder DIR; stdout goes to
# DIR.stdout beside the folder, so that the folder holds only what the program leaves.
function(run_assembler dir switch1 switch2)
  file(REMOVE_RECURSE ${dir} ${dir}.stdout)
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SOURCE} ${ISA} DESTINATION ${dir})
  get_filename_component(isa_file ${ISA} NAME)
  execute_process(
    COMMAND ${Z7ARI} ${source_file} ${switch1} ${switch2} ${isa_file}
    WORKING_DIRECTORY ${dir}
    OUTPUT_FILE ${dir}.stdout
    ERROR_VARIABLE err
    RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    set(failures "${failures}\n  ${switch1} ${switch2}: exit status ${rc}" PARENT_SCOPE)
  endif()
  string(STRIP "${err}" err)
  if(NOT err STREQUAL "")
    set(failures "${failures}\n  ${switch1} ${switch2}: standard error: ${err}" PARENT_SCOPE)
  endif()
endfunction()

# The folder must hold exactly the inputs and the named outputs, nothing else.
function(check_files dir)
  get_filename_component(isa_file ${ISA} NAME)
  set(want ${source_file} ${isa_file} ${ARGN})
  list(SORT want)
  file(GLOB got RELATIVE ${dir} ${dir}/* ${dir}/.*)
  list(SORT got)
  if(NOT want STREQUAL got)
    set(failures "${failures}\n  ${dir}: holds [${got}], expected [${want}]" PARENT_SCOPE)
  endif()
endfunction()

if(NOT IS_DIRECTORY ${EXPECTED})
  message(FATAL_ERROR "${source_file}: no expected outputs in ${EXPECTED}")
endif()

set(listing ${WORK}/listing)
run_assembler(${listing} -l -)
compare_bytes("-l -: stdout" ${EXPECTED}/stdout ${listing}.stdout)
compare_bytes("-l -: ${base}.hex" ${EXPECTED}/${base}.hex ${listing}/${base}.hex)
compare_bytes("-l -: ${base}.txt" ${EXPECTED}/${base}.txt ${listing}/${base}.txt)
check_files(${listing} ${base}.hex ${base}.txt)

set(debug ${WORK}/debug)
run_assembler(${debug} -l -D)
file(WRITE ${WORK}/empty "")
compare_bytes("-l -D: stdout" ${WORK}/empty ${debug}.stdout)
compare_bytes("-l -D: ${base}.sym" ${EXPECTED}/${base}.sym ${debug}/${base}.sym)
compare_bytes("-l -D: debug.inf" ${EXPECTED}/debug.inf ${debug}/debug.inf)
compare_bytes("-l -D: ${base}.hex" ${EXPECTED}/${base}.hex ${debug}/${base}.hex)
compare_bytes("-l -D: ${base}.txt" ${EXPECTED}/${base}.txt ${debug}/${base}.txt)
check_files(${debug} ${base}.hex ${base}.txt ${base}.sym debug.inf)

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${source_file}: mismatches against ${EXPECTED}:${failures}")
endif()
message(STATUS "${source_file}: every output as expected")
