# Runs RobustJni (or the class MAIN) in one JVM with -Xcheck:jni in a fresh folder DIR/work, its standard
# output (the library's) in DIR/stdout and its error stream in DIR/stderr. Fails on a
# non-zero exit, on any "WARNING in native method" or "FATAL ERROR" in either stream,
# and on any hs_err file (the JVM is told to write it into DIR).
# -D: JAVA, LIBDIR, CLASSES, DIR, PRELOAD (sanitizer runtime or empty), ARGS (";"-list;
# @STDOUT@ stands for the standard-output file), MAIN (optional, RobustJni by default).
if(NOT MAIN)
  set(MAIN RobustJni)
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/work)
string(REPLACE "@STDOUT@" "${DIR}/stdout" args "${ARGS}")
# File names are UTF-8 whatever the caller's locale.
set(env ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8)
if(PRELOAD)
  list(APPEND env LD_PRELOAD=${PRELOAD}
      ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
endif()
execute_process(
  COMMAND ${env} ${JAVA} -Xcheck:jni -XX:-UsePerfData -XX:ErrorFile=${DIR}/hs_err_pid%p.log
          -Djava.library.path=${LIBDIR} -cp ${CLASSES} ${MAIN} ${args}
  WORKING_DIRECTORY ${DIR}/work
  OUTPUT_FILE ${DIR}/stdout
  ERROR_FILE ${DIR}/stderr
  RESULT_VARIABLE rc)
file(READ ${DIR}/stderr err)
file(READ ${DIR}/stdout jvm_out)
message("${err}")
file(GLOB hs_err ${DIR}/hs_err*)
set(problems)
if(NOT rc EQUAL 0)
  list(APPEND problems "exit status ${rc}")
endif()
foreach(pattern "WARNING in native method" "FATAL ERROR")
  string(FIND "${err}${jvm_out}" "${pattern}" at)
  if(NOT at EQUAL -1)
    list(APPEND problems "'${pattern}' in the JVM's output")
  endif()
endforeach()
if(hs_err)
  list(APPEND problems "hs_err file: ${hs_err}")
endif()
if(problems)
  message(FATAL_ERROR "${MAIN} ${ARGS}: ${problems}")
endif()
