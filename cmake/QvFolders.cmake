# Each folder of src/ is an object library of its own; the two link libraries
# (qv_core headless, qv_ui with widgets) are made from them. Sources are
# globbed so that adding a file never needs an edit here.
function(qv_folder_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.c")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# qv_test_folder(<name> <dir> <libs...>): one GoogleTest program per tests/ folder.
function(qv_test_folder name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT _srcs)
    return()
  endif()
  add_executable(qv_test_${name} ${_srcs})
  target_link_libraries(qv_test_${name} PRIVATE ${ARGN} qv_test_common GTest::gtest GTest::gmock)
  # One precompiled header per kind of test program (headless or widgets),
  # not one per program: each is some 200 MB.
  if("qv_ui" IN_LIST ARGN)
    target_precompile_headers(qv_test_${name} REUSE_FROM qv_test_pch_ui)
  else()
    target_precompile_headers(qv_test_${name} REUSE_FROM qv_test_pch_core)
  endif()
  if(TARGET qv-gateway-sim)
    add_dependencies(qv_test_${name} qv-gateway-sim)
  endif()
  # Listing the tests of a sanitized build on a busy machine can take longer
  # than the default five seconds.
  gtest_discover_tests(qv_test_${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
