# The layers, lowest first: platform < core < widgets < shell < manage <
# entry < reports. Every layer is one static library built from all sources
# of its folder, so a new module needs no build edit.
#
# Sources include headers as "core/x.h", "shell/x.h" and so on. A library's
# include root is a folder of the build tree holding one link, to its own
# source folder; it sees the roots of what it links, the layers below it, and
# nothing above: an upward include fails to build. The service headers, the
# only door upward, are a target of their own (jv_services).
get_filename_component(JV_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(JV_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# A folder of the build tree with links to the given paths, which are
# relative to src/ ("core", "entry/entry-services.h"); returns its path.
function(jv_include_root out name)
  set(_root "${JV_INCLUDE_ROOTS}/${name}")
  foreach(_rel ${ARGN})
    get_filename_component(_parent "${_root}/${_rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${_parent}")
    file(CREATE_LINK "${JV_SOURCE_DIR}/src/${_rel}" "${_root}/${_rel}" SYMBOLIC)
  endforeach()
  set(${out} "${_root}" PARENT_SCOPE)
endfunction()

# One layer's library: the sources of src/<dir>, the libraries below it.
function(jv_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS "${JV_SOURCE_DIR}/src/${dir}/*.cpp" "${JV_SOURCE_DIR}/src/${dir}/*.c")
  add_library(${name} STATIC ${_src})
  jv_include_root(_root ${dir} ${dir})
  target_include_directories(${name} PUBLIC "${_root}")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The service headers: what a lower layer may call of a higher one. Their
# entry points are implemented by the higher libraries, which whoever links
# the lower one links too (jv_program).
function(jv_services name)
  add_library(${name} INTERFACE)
  jv_include_root(_root services ${ARGN})
  target_include_directories(${name} INTERFACE "${_root}")
endfunction()

# One test program per test source; each links the libraries given. The
# cases of a display-free program are one test each. A GUI program runs all
# its cases as one test on an X server of its own (tests/support/xvfb-test),
# with tests/support/gui_test_main.cpp putting back between cases what a case
# leaves behind; gtest names the failing cases in the test's output.
function(jv_tests dir)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${dir}/test_*.cpp")
  file(GLOB _support CONFIGURE_DEPENDS "${dir}/support_*.cpp")
  if(T_GUI AND NOT TARGET jv_gui_test_main)
    add_library(jv_gui_test_main STATIC "${CMAKE_SOURCE_DIR}/tests/support/gui_test_main.cpp")
    target_link_libraries(jv_gui_test_main PUBLIC jv_widgets GTest::gmock GTest::gtest)
  endif()
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    get_filename_component(_d ${dir} NAME)
    set(_exe "${_d}_${_n}")
    add_executable(${_exe} ${_t} ${_support})
    target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    set(_labels ${_d})
    if(T_GUI)
      list(APPEND _labels gui)
      target_link_libraries(${_exe} PRIVATE ${T_LIBS} jv_gui_test_main GTest::gmock)
      # JV_SHARDS_<program> splits a long program into that many tests, each
      # running its share of the cases on a server of its own.
      if(JV_SHARDS_${_exe})
        math(EXPR _last "${JV_SHARDS_${_exe}} - 1")
        foreach(_i RANGE ${_last})
          add_test(NAME ${_exe}_${_i} COMMAND "${CMAKE_SOURCE_DIR}/tests/support/xvfb-test" $<TARGET_FILE:${_exe}>)
          set_tests_properties(${_exe}_${_i} PROPERTIES LABELS "${_labels}" ENVIRONMENT
                               "GTEST_TOTAL_SHARDS=${JV_SHARDS_${_exe}};GTEST_SHARD_INDEX=${_i}")
        endforeach()
      else()
        add_test(NAME ${_exe} COMMAND "${CMAKE_SOURCE_DIR}/tests/support/xvfb-test" $<TARGET_FILE:${_exe}>)
        set_tests_properties(${_exe} PROPERTIES LABELS "${_labels}")
      endif()
    else()
      target_link_libraries(${_exe} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
      gtest_discover_tests(${_exe} PROPERTIES LABELS "${_labels}" DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
