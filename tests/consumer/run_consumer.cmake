# Installs the library's component of the build into WORK_DIR/install,
# then configures, builds and runs the consumer project against it.
file(REMOVE_RECURSE ${WORK_DIR})

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

step(${CMAKE_COMMAND} --install ${VARSCREEN_BUILD_DIR} --component varscreen_development --prefix ${WORK_DIR}/install)
step(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${WORK_DIR}/build -G ${CONSUMER_GENERATOR}
     -DCMAKE_CXX_COMPILER=${CONSUMER_CXX_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/install
     -DCMAKE_BUILD_TYPE=Release "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_LINK_FLAGS}")
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
step(${WORK_DIR}/build/consumer)
