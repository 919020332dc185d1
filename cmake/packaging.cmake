# Installation and packages. `cmake --install` lays the programs, the JNI library, the
# bundled instruction set with the examples and the documents out in the conventional
# places (GNUInstallDirs); CPack makes, from the same layout, a Debian package and a
# .tar.gz on Linux, and a .zip for a Windows build, flat, as a teacher unpacks it into a
# folder of the IDE.
include(GNUInstallDirs)

# The student guides of the language and of t7tool lint, and the references of the programs,
# go beside the README.
set(z7_guides docs/linguagem.md docs/linguagem-lint.md docs/z7ari.md docs/t7tool.md)
list(TRANSFORM z7_guides PREPEND ${PROJECT_SOURCE_DIR}/)
set(z7_docs README.md CHANGELOG.md LICENSE)
list(TRANSFORM z7_docs PREPEND ${PROJECT_SOURCE_DIR}/)
file(GLOB z7_example_programs ${PROJECT_SOURCE_DIR}/examples/*.asm)

if(WIN32)
  set(z7_bin_dir .)
  set(z7_data_dir .)
  set(z7_doc_dir .)
else()
  set(z7_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(z7_data_dir ${CMAKE_INSTALL_DATADIR}/z7ari)
  set(z7_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS z7ari t7tool RUNTIME DESTINATION ${z7_bin_dir})
if(TARGET t7sim)
  if(WIN32)
    # The DLL alone, without its import library: nothing links against it.
    install(FILES $<TARGET_FILE:t7sim> DESTINATION ${z7_bin_dir})
  else()
    # Debian's place for JNI libraries; a JNI library is loaded, never run.
    install(TARGETS t7sim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/jni
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/z7.isa DESTINATION ${z7_data_dir})
install(FILES ${z7_example_programs} DESTINATION ${z7_data_dir}/examples)

if(WIN32)
  install(FILES ${z7_docs} ${z7_guides} DESTINATION ${z7_doc_dir})
  # The note on where the DLL goes, with the line ends of the system it is read on.
  configure_file(${PROJECT_SOURCE_DIR}/win/LEIAME.txt ${PROJECT_BINARY_DIR}/LEIAME.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/LEIAME.txt DESTINATION ${z7_doc_dir})
else()
  # The README and the license, and the change log and the manual pages compressed as a
  # Debian package carries them (gzip -9n: no name, no time, the same bytes every build).
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${z7_guides} DESTINATION ${z7_doc_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${z7_doc_dir} RENAME copyright)
  find_program(Z7_GZIP gzip)
  set(z7_compressed CHANGELOG.md:changelog man/z7ari.1:z7ari.1 man/t7tool.1:t7tool.1)
  foreach(pair IN LISTS z7_compressed)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(to MATCHES "\\.1$")
      set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      set(destination ${z7_doc_dir})
    endif()
    if(Z7_GZIP)
      set(out ${PROJECT_BINARY_DIR}/packaging/${to}.gz)
      add_custom_command(OUTPUT ${out}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
                         COMMAND ${Z7_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${from} > ${out}
                         DEPENDS ${PROJECT_SOURCE_DIR}/${from} VERBATIM)
      list(APPEND z7_compressed_outputs ${out})
      install(FILES ${out} DESTINATION ${destination})
    else()
      install(FILES ${PROJECT_SOURCE_DIR}/${from} DESTINATION ${destination} RENAME ${to})
    endif()
  endforeach()
  if(z7_compressed_outputs)
    add_custom_target(z7_compressed_docs ALL DEPENDS ${z7_compressed_outputs})
  endif()
endif()

set(CPACK_PACKAGE_NAME z7ari)
set(CPACK_PACKAGE_VENDOR "the z7ari authors")
set(CPACK_PACKAGE_CONTACT "the z7ari authors <z7ari@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "table-driven cross-assembler for a small 16-bit processor")
set(CPACK_PACKAGE_DESCRIPTION
    "z7ari assembles sources for a small processor with sixteen registers and\n"
    "16-bit instruction words into an Intel HEX image, a listing and a symbol\n"
    "file. The instruction set is read from a description file at every run.\n"
    "The package holds the console assembler, the JNI library that a Java\n"
    "teaching IDE loads, t7tool (description checker, disassembler, memory\n"
    "images, explained listing), the bundled instruction set and example\n"
    "programs.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Configured with -DCMAKE_INSTALL_PREFIX=/usr, as a Debian package is, the JNI library
  # lands in the multiarch /usr/lib/<triplet>/jni, which is on the default library path
  # of Debian's JVMs; CPack adds ldconfig calls for a library anywhere in /usr/lib/*/
  # but not there (nothing for ldconfig to do for a library that only a JVM loads).
endif()
include(CPack)
