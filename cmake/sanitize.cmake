# VOKARU_SANITIZE: every target of this build with AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report of either ends the process with an error.
# VOKARU_FUZZ adds libFuzzer's coverage instrumentation to everything, so that the fuzz
# targets under tests/fuzz/ see which paths of the code their inputs reach.
if(VOKARU_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VOKARU_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    set(VOKARU_SANITIZE ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(VOKARU_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
