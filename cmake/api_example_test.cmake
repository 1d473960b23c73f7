# Installs the libraries, their headers and the package config of the build
# tree BUILD into WORK/prefix, then builds examples/api against that
# install alone (together with a file that includes every installed header)
# and runs it. Called by ctest:
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... -DCOMPILER=... -DFLAGS=... -P api_example_test.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --component Development)

# Every installed header in one translation unit: none may need a header
# that stayed behind.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/sitcalc ${prefix}/include/sitcalc/*.h)
set(all "")
foreach(h IN LISTS headers)
  string(APPEND all "#include \"${h}\"\n")
endforeach()
file(MAKE_DIRECTORY ${WORK}/src)
file(COPY ${SOURCE}/examples/api/ DESTINATION ${WORK}/src)
file(WRITE ${WORK}/src/every_header.cpp "${all}int main() { return 0; }\n")
file(APPEND ${WORK}/src/CMakeLists.txt
     "add_executable(every_header every_header.cpp)\n"
     "target_link_libraries(every_header PRIVATE sitcalc::calc)\n")

run(${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -Dsitcalc_DIR=${prefix}/lib/cmake/sitcalc
    -DCMAKE_CXX_COMPILER=${COMPILER} "-DCMAKE_CXX_FLAGS=${FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${WORK}/build/ring)
message("${run_output}")
foreach(expected "outcome ok, stage load_flow" "node B  U = " "outage of VAB: ok")
  string(FIND "${run_output}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the example's output lacks \"${expected}\"")
  endif()
endforeach()
