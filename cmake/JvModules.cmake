# Every subsystem is one static library built from all sources of its folder,
# so a new module needs no build edit.
function(jv_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per test source; each links the libraries given.
function(jv_tests dir)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${dir}/test_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${dir}/support_*.cpp")
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    get_filename_component(_d ${dir} NAME)
    set(_exe "${_d}_${_n}")
    add_executable(${_exe} ${_t} ${_support})
    target_link_libraries(${_exe} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
    set(_labels ${_d})
    if(T_GUI)
      list(APPEND _labels gui)
      # Each GUI test program gets an X server of its own.
      set_target_properties(${_exe} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/xvfb-test")
    endif()
    gtest_discover_tests(${_exe} PROPERTIES LABELS "${_labels}" DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
