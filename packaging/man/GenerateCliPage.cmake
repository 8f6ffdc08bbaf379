# Fills the COMMANDS section of layra-cli's manual page from the program's own --help
# texts, so the page says what the program says.
#   cmake -DCLI=<layra-cli> -DIN=<page.scd.in> -DOUT=<page.scd> -P GenerateCliPage.cmake

function(scdoc_escape text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "*" "\\*" text "${text}")
    string(REPLACE "_" "\\_" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE overview RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} --help failed")
endif()

# The command names: the first word of each indented line under "commands:".
string(REGEX MATCHALL "\n  [a-z]+" names "${overview}")
set(section "")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND "${CLI}" ${name} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CLI} ${name} --help failed")
    endif()

    string(REGEX MATCH "^usage: layra-cli ([^\n]*)\n\n(.*)$" _ "${help}")
    set(usage "${CMAKE_MATCH_1}")
    set(body "${CMAKE_MATCH_2}")
    string(STRIP "${body}" body)
    string(REPLACE "\n" " " body "${body}")
    scdoc_escape("${usage}" usage)
    scdoc_escape("${body}" body)
    string(APPEND section "*${usage}*\n\t${body}\n\n")
endforeach()

string(STRIP "${section}" section)
file(READ "${IN}" page)
string(REPLACE "@COMMANDS@" "${section}" page "${page}")
file(WRITE "${OUT}" "${page}")
