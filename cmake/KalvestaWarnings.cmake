# The warnings we hold our own code to (not third-party code). They are errors only where
# KALVESTA_WARNINGS_AS_ERRORS asks for it, as in the trees scripts/test builds: a packager's
# or user's configuration (another compiler, another optimisation level) must still build
# when a compiler warns falsely, as GCC 12 does with -Wrestrict inside the standard library
# at -O3.
option(KALVESTA_WARNINGS_AS_ERRORS "Treat compiler warnings in Kalvesta's own code as errors" OFF)

function(kalvesta_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wpedantic -Wshadow -Wformat=2>
    $<$<AND:$<BOOL:${KALVESTA_WARNINGS_AS_ERRORS}>,$<COMPILE_LANGUAGE:CXX,C>>:-Werror>)
endfunction()
