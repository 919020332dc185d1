# A Windows build of t7sim.dll must export exactly one name, the undecorated entry point,
# and import only KERNEL32.dll and the C runtime DLL (everything else linked in); the
# console programs export nothing and import the same two.
# Run as: cmake -DDLL=path -DOBJDUMP=objdump -DFORMAT=pei-x86-64 [-DEXPORTS=names] -P check_dll.cmake
# (EXPORTS defaults to Java_Arquivo_z7ari; -DEXPORTS= means none).
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed on ${DLL}")
endif()

if(NOT DEFINED EXPORTS)
  set(EXPORTS Java_Arquivo_z7ari)
endif()
set(failures "")
if(NOT out MATCHES "file format ${FORMAT}\n")
  string(REGEX MATCH "file format [^\n]*" got "${out}")
  list(APPEND failures "not ${FORMAT}: ${got}")
endif()

# The export table lists each name as "[ ordinal] name" below its heading.
string(FIND "${out}" "[Ordinal/Name Pointer] Table" at)
set(exports "")
if(at GREATER_EQUAL 0)
  string(SUBSTRING "${out}" ${at} -1 table)
  string(REGEX MATCHALL "\n[ \t]*\\[[ 0-9]+\\] [^\n]*" rows "${table}")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n[ \t]*\\[[ 0-9]+\\] " "" name "${row}")
    list(APPEND exports "${name}")
  endforeach()
endif()
if(NOT exports STREQUAL EXPORTS)
  list(APPEND failures "exports: [${exports}], expected exactly [${EXPORTS}]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]*" rows "${out}")
set(imports "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^DLL Name: " "" name "${row}")
  string(TOLOWER "${name}" name)
  list(APPEND imports "${name}")
endforeach()
list(SORT imports)
if(NOT imports STREQUAL "kernel32.dll;msvcrt.dll")
  list(APPEND failures "imports: [${imports}], expected kernel32.dll and msvcrt.dll only")
endif()

if(failures)
  string(JOIN "\n  " text ${failures})
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: exports [${exports}]; imports ${imports}")
