# The fuzz targets (make fuzz): the core alone, built by clang with libFuzzer and the address and
# undefined-behaviour sanitizers, one program per reader of outside input in build/fuzz. Included
# instead of the rest of the build, right after the core's targets are defined.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()

# Any undefined behaviour stops the run, so that libFuzzer keeps the input that caused it.
set(QV_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                  -fno-omit-frame-pointer)
get_property(qv_core_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${qv_core_targets})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_compile_options(${target} PRIVATE ${QV_FUZZ_FLAGS})
  endif()
endforeach()

add_library(qv_fuzz_support STATIC tests/fuzz/fuzz_support.cpp)
target_include_directories(qv_fuzz_support PUBLIC tests/fuzz)
target_compile_options(qv_fuzz_support PUBLIC ${QV_FUZZ_FLAGS})
target_link_libraries(qv_fuzz_support PUBLIC quorvane_core)
target_link_options(qv_fuzz_support PUBLIC -fsanitize=fuzzer,address,undefined)

file(GLOB QV_FUZZ_SOURCES CONFIGURE_DEPENDS tests/fuzz/*_fuzz.cpp)
foreach(source ${QV_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE qv_fuzz_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
