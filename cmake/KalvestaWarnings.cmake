# Warnings are errors on everything we write (not on third-party code).
function(kalvesta_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Werror>)
endfunction()
