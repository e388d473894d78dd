# fennick_warnings: the warning set every project target builds with.
add_library(fennick_warnings INTERFACE)
target_compile_options(fennick_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
if(FENNICK_WERROR)
  target_compile_options(fennick_warnings INTERFACE -Werror)
endif()

# Third-party headers are included as system headers so their warnings stay out.
function(fennick_target target)
  target_link_libraries(${target} PRIVATE fennick_warnings)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
