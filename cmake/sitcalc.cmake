# sitcalc_library(NAME DEPS...)
# Builds one static library from every *.cpp of the calling folder except
# tests (*_test.cpp), fuzz targets (*_fuzz.cpp) and programs (*_main.cpp),
# and one test executable from its *_test.cpp files.
function(sitcalc_library name)
  file(GLOB all_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_src "")
  set(test_src "")
  foreach(f IN LISTS all_src)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND test_src ${f})
    elseif(f MATCHES "_(fuzz|main)\\.cpp$")
    else()
      list(APPEND lib_src ${f})
    endif()
  endforeach()
  if(lib_src)
    add_library(${name} STATIC ${lib_src})
  else()
    add_library(${name} INTERFACE)
  endif()
  # Headers are named from the top of the tree ("model/network.h"), in the
  # source tree and, for the installed libraries, under include/sitcalc.
  set(include_dirs $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                   $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/sitcalc>)
  if(lib_src)
    target_include_directories(${name} PUBLIC ${include_dirs})
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    target_include_directories(${name} INTERFACE ${include_dirs})
    target_compile_features(${name} INTERFACE cxx_std_20)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  if(SITCALC_TESTS AND test_src)
    add_executable(${name}_test ${test_src})
    target_link_libraries(${name}_test PRIVATE ${name} sitcalc_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_test PRIVATE
      SITCALC_TESTDATA="${PROJECT_SOURCE_DIR}/testdata"
      SITCALC_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      SITCALC_DATA_DIR="${SITCALC_DATA_DIR}")
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}_test WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# sitcalc_fuzz(NAME SOURCE DEPS...): a libFuzzer target, built only with clang
# and SITCALC_FUZZ=ON.
function(sitcalc_fuzz name src)
  if(SITCALC_FUZZ)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endfunction()

# sitcalc_install_library(NAME EXPORT_NAME): installs the library NAME as
# sitcalc::EXPORT_NAME (component Development) with the headers of the
# calling folder, apart from the tests' own (test support, recording
# doubles and builders of test networks).
function(sitcalc_install_library name export_name)
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
  install(TARGETS ${name} EXPORT sitcalcTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX
       "(_test_support|^recording_sink|^same_network_bits|^test_network_builder|^lf_full_network)\\.h$")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sitcalc/${folder}
          COMPONENT Development)
endfunction()
