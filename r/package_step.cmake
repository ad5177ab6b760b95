# One step of the R package's tests (see CMakeLists.txt beside this file):
#   build     copy r/varscreen into the build tree, bundle the library's
#             sources into it, R CMD build the tarball
#   sources   the tarball's Makevars lists every library source of the tree
#   check     R CMD check --no-manual the tarball: no ERROR, no WARNING
#   install   R CMD INSTALL the tarball into a library in the build tree
#   tinytest  the package's tests on that library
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

if(STEP STREQUAL "build")
  file(REMOVE_RECURSE ${stage})
  file(GLOB old ${STEP_WORK}/varscreen_*.tar.gz)
  if(old)
    file(REMOVE ${old})
  endif()
  file(MAKE_DIRECTORY ${stage})
  file(COPY ${STEP_SOURCE}/r/varscreen DESTINATION ${stage}
       PATTERN "*.o" EXCLUDE PATTERN "*.so" EXCLUDE PATTERN "library" EXCLUDE PATTERN "Makevars" EXCLUDE)
  run(${STEP_RSCRIPT} ${STEP_SOURCE}/r/varscreen/tools/bundle-library.R ${STEP_SOURCE} ${stage}/varscreen)
  run(${STEP_R} CMD build --no-build-vignettes ${stage}/varscreen)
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
  string(REGEX MATCHALL "library/[A-Za-z0-9_]+/[A-Za-z0-9_]+\\.o" objects "${makevars}")
  set(listed)
  foreach(object ${objects})
    string(REGEX REPLACE "^library/(.*)\\.o$" "\\1.cpp" source ${object})
    list(APPEND listed ${source})
  endforeach()
  set(expected)
  foreach(layer core io sampling cluster ranking run)
    file(GLOB sources RELATIVE ${STEP_SOURCE}/src ${STEP_SOURCE}/src/${layer}/*.cpp)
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
  execute_process(COMMAND ${STEP_R} CMD check --no-manual ${built} WORKING_DIRECTORY ${STEP_WORK}/check
                  RESULT_VARIABLE failed)
  file(STRINGS ${STEP_WORK}/check/varscreen.Rcheck/00check.log log)
  set(status "")
  foreach(line ${log})
    if(line MATCHES "^Status: ")
      set(status ${line})
    endif()
  endforeach()
  if(failed OR status STREQUAL "" OR status MATCHES "WARNING|ERROR")
    message(FATAL_ERROR "R CMD check: ${status} (exit ${failed}); see ${STEP_WORK}/check/varscreen.Rcheck/00check.log")
  endif()
  message(STATUS "R CMD check: ${status}")

elseif(STEP STREQUAL "install")
  tarball(built)
  file(REMOVE_RECURSE ${library})
  file(MAKE_DIRECTORY ${library})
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
  run(${STEP_R} CMD INSTALL --library=${library} ${built})

elseif(STEP STREQUAL "tinytest")
  set(ENV{R_LIBS} ${library})
  run(${STEP_RSCRIPT} -e
      "results <- tinytest::test_package('varscreen', lib.loc = '${library}'); print(summary(results)); quit(status = !all(as.logical(results)))")

else()
  message(FATAL_ERROR "unknown step '${STEP}'")
endif()
