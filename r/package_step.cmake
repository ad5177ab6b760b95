# One step of the R package's tests (see CMakeLists.txt beside this file):
#   library_copy  the package's copy of the library's sources matches
#                 src/ and include/ (tools/bundle-library.R --check)
#   build         R CMD build a copy of r/varscreen, vignette included
#   sources       the tarball's Makevars lists every library source of the
#                 tree
#   check         R CMD check --as-cran --no-manual the tarball: no ERROR,
#                 no WARNING, no NOTE but the two listed below
#   install       R CMD INSTALL --strip from a copy of the folder
#                 r/varscreen itself, into a fresh library, with a PATH
#                 that holds no CMake; the installed size stays under 2 MB
#                 and the package screens iris
#   tinytest      the package's tests on that library
# Compiles run two at a time.
set(ENV{MAKEFLAGS} -j2)
set(ENV{VARSCREEN_EXPLAIN} ${STEP_EXPLAIN})
set(ENV{_R_CHECK_FORCE_SUGGESTS_} true)
set(stage ${STEP_WORK}/stage)
set(library ${STEP_WORK}/library)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STEP_WORK} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "failed (${failed}): ${ARGN}")
  endif()
endfunction()

function(tarball out)
  file(GLOB found ${STEP_WORK}/varscreen_*.tar.gz)
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package tarball in ${STEP_WORK}, found: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "library_copy")
  run(${STEP_RSCRIPT} ${STEP_SOURCE}/r/varscreen/tools/bundle-library.R --check)

elseif(STEP STREQUAL "build")
  file(REMOVE_RECURSE ${stage})
  file(GLOB old ${STEP_WORK}/varscreen_*.tar.gz)
  if(old)
    file(REMOVE ${old})
  endif()
  file(MAKE_DIRECTORY ${stage})
  file(COPY ${STEP_SOURCE}/r/varscreen DESTINATION ${stage} PATTERN "*.o" EXCLUDE PATTERN "*.so" EXCLUDE)
  set(ENV{_R_SHLIB_STRIP_} true)
  run(${STEP_R} CMD build ${stage}/varscreen)
  tarball(built)
  message(STATUS "built ${built}")

elseif(STEP STREQUAL "sources")
  # Every .cpp of the library's layers but the batch program's own must be
  # in the package, and nothing else.
  tarball(built)
  file(REMOVE_RECURSE ${STEP_WORK}/sources)
  file(MAKE_DIRECTORY ${STEP_WORK}/sources)
  file(ARCHIVE_EXTRACT INPUT ${built} DESTINATION ${STEP_WORK}/sources)
  # Read whole: its lines end in backslashes, which a CMake list would take
  # as escapes.
  file(READ ${STEP_WORK}/sources/varscreen/src/Makevars makevars)
  string(REGEX MATCHALL "library/[A-Za-z0-9_]+/[A-Za-z0-9_/]+\\.o" objects "${makevars}")
  set(listed)
  foreach(object ${objects})
    string(REGEX REPLACE "^library/(.*)\\.o$" "\\1.cpp" source ${object})
    list(APPEND listed ${source})
  endforeach()
  set(expected)
  # A layer's sources, those of its inner layers (subfolders) included.
  foreach(layer core io sampling cluster ranking run)
    file(GLOB_RECURSE sources RELATIVE ${STEP_SOURCE}/src ${STEP_SOURCE}/src/${layer}/*.cpp)
    list(APPEND expected ${sources})
  endforeach()
  list(SORT listed)
  list(SORT expected)
  if(NOT listed STREQUAL expected)
    message(FATAL_ERROR "the package's Makevars lists\n  ${listed}\nthe library has\n  ${expected}")
  endif()
  foreach(source ${listed})
    if(NOT EXISTS ${STEP_WORK}/sources/varscreen/src/library/${source})
      message(FATAL_ERROR "the tarball lacks src/library/${source}")
    endif()
  endforeach()
  list(LENGTH listed count)
  message(STATUS "the tarball holds and lists all ${count} library sources")

elseif(STEP STREQUAL "check")
  tarball(built)
  file(REMOVE_RECURSE ${STEP_WORK}/check)
  file(MAKE_DIRECTORY ${STEP_WORK}/check)
  # The look-ups of the incoming feasibility check that need the network
  # are left out, so that the result does not hang on a server.
  set(ENV{_R_CHECK_CRAN_INCOMING_REMOTE_} false)
  set(ENV{_R_CHECK_CRAN_INCOMING_USE_ASPELL_} false)
  execute_process(COMMAND ${STEP_R} CMD check --as-cran --no-manual ${built} WORKING_DIRECTORY ${STEP_WORK}/check
                  RESULT_VARIABLE failed)
  file(STRINGS ${STEP_WORK}/check/varscreen.Rcheck/00check.log log)
  set(status "")
  set(notes "")
  foreach(line ${log})
    if(line MATCHES "^Status: ")
      set(status ${line})
    elseif(line MATCHES "^\\* checking (.*) \\.\\.\\. (NOTE|WARNING|ERROR)$")
      list(APPEND notes "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  # The NOTEs allowed: the future file timestamps, which cannot be checked
  # without the network (R asks a time server); the installed size, since
  # Debian's R compiles with -g and a package may not strip itself (the
  # install step strips with --strip and checks the size; stripping here,
  # with _R_SHLIB_STRIP_, would instead hide the native routines'
  # registration from the compiled code check, another NOTE).
  list(REMOVE_ITEM notes "CRAN incoming feasibility" "for future file timestamps" "installed package size")
  if(failed OR status STREQUAL "" OR status MATCHES "WARNING|ERROR" OR notes)
    message(FATAL_ERROR "R CMD check: ${status} (exit ${failed}) ${notes}; see ${STEP_WORK}/check/varscreen.Rcheck/00check.log")
  endif()
  message(STATUS "R CMD check: ${status}")

elseif(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${library} ${STEP_WORK}/folder ${STEP_WORK}/bin)
  file(MAKE_DIRECTORY ${library} ${STEP_WORK}/folder ${STEP_WORK}/bin)
  # The folder as it stands in the repository, as an install from the
  # repository's subdirectory takes it.
  file(COPY ${STEP_SOURCE}/r/varscreen DESTINATION ${STEP_WORK}/folder PATTERN "*.o" EXCLUDE PATTERN "*.so" EXCLUDE)
  # A PATH of every program the machine has but CMake's and Ninja's.
  string(REPLACE ":" ";" path_dirs "$ENV{PATH}")
  foreach(dir ${path_dirs})
    # Names from a letter or digit only: CMake's lists would take the
    # program "[" for the start of a bracketed element.
    file(GLOB programs LIST_DIRECTORIES false ${dir}/[A-Za-z0-9]*)
    foreach(program ${programs})
      get_filename_component(name ${program} NAME)
      # The first of a name on the PATH, as the shell would find it; a
      # dangling link is no program.
      if(NOT name MATCHES "^(cmake|ctest|cpack|ccmake|ninja)$" AND EXISTS ${program}
         AND NOT IS_SYMLINK ${STEP_WORK}/bin/${name})
        file(CREATE_LINK ${program} ${STEP_WORK}/bin/${name} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  set(ENV{PATH} ${STEP_WORK}/bin)
  execute_process(COMMAND sh -c "command -v cmake" RESULT_VARIABLE no_cmake OUTPUT_QUIET ERROR_QUIET)
  if(NOT no_cmake)
    message(FATAL_ERROR "the install's PATH still holds cmake")
  endif()
  # Where the processor has fused multiply-add, the compiler is let use it
  # everywhere, so that the test of the installed library shows the
  # package's sources forbid it themselves.
  set(makevars ${STEP_WORK}/Makevars.install)
  file(WRITE ${makevars} "")
  if(EXISTS /proc/cpuinfo)
    file(STRINGS /proc/cpuinfo flags REGEX "^flags" LIMIT_COUNT 1)
    if(flags MATCHES " fma " AND flags MATCHES " avx2 ")
      file(WRITE ${makevars} "CXX20FLAGS = -g -O2 -mavx2 -mfma\n")
      message(STATUS "installing with -mavx2 -mfma")
    endif()
  endif()
  set(ENV{R_MAKEVARS_USER} ${makevars})
  run(${STEP_R} CMD INSTALL --strip --library=${library} ${STEP_WORK}/folder/varscreen)
  unset(ENV{R_MAKEVARS_USER})
  file(GLOB_RECURSE installed ${library}/varscreen/*)
  set(size 0)
  foreach(file ${installed})
    file(SIZE ${file} bytes)
    math(EXPR size "${size} + ${bytes}")
  endforeach()
  if(size GREATER 2097152)
    message(FATAL_ERROR "the installed package takes ${size} bytes, more than 2 MB")
  endif()
  message(STATUS "installed from the folder, ${size} bytes")
  run(${STEP_RSCRIPT} -e
      "library(varscreen, lib.loc = '${library}'); fit <- varscreen(iris[1:4], k = 3); print(fit); stopifnot(nobs(fit) == 150L, length(selected(fit)) >= 1L)")

elseif(STEP STREQUAL "tinytest")
  set(ENV{R_LIBS} ${library})
  run(${STEP_RSCRIPT} -e
      "results <- tinytest::test_package('varscreen', lib.loc = '${library}'); print(summary(results)); quit(status = !all(as.logical(results)))")

else()
  message(FATAL_ERROR "unknown step '${STEP}'")
endif()
