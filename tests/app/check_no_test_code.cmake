# Fails when a program carries code of the libraries only tests link (the seams, scripted
# input and widget access of platform::testing); the program keeps only the empty hooks.
# Run with -DPROGRAM=<path> -DNM=<nm>.
execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} failed on ${PROGRAM}")
endif()
# A stripped program would pass without a look.
if(NOT symbols MATCHES "CWnd::")
    message(FATAL_ERROR "${PROGRAM} has no symbols to check")
endif()
string(REGEX MATCHALL "[^\n]*platform::testing::[^\n]*" found "${symbols}")
list(LENGTH found count)
if(count GREATER 0)
    list(GET found 0 first)
    message(SEND_ERROR "${PROGRAM} holds ${count} symbols of the test libraries, as ${first}")
endif()
