# Runs cmake/FixLv2ScalePoints.cmake on metadata written the way JUCE 7.0.5
# writes it and checks the result: a choice and an integer get plain scale
# points, a toggle and a continuous parameter stay as they are, and a second run
# changes nothing.
#
# Usage: cmake -DSCRIPT=<FixLv2ScalePoints.cmake> -DWORK=<scratch folder> -P FixLv2ScalePointsTest.cmake

function(ttl_statement out_var subject minimum maximum properties)
    set(text "${subject}\n\ta lv2:Parameter ;\n\trdfs:range atom:Float ;\n\tlv2:default ${minimum} ;\n")
    string(APPEND text "\tlv2:minimum ${minimum} ;\n\tlv2:maximum ${maximum}")
    set(points "${ARGN}")
    if(properties STREQUAL "")
        string(APPEND text " .\n\n")
    else()
        string(APPEND text "\t ;\n\tlv2:portProperty ${properties};\n\tlv2:scalePoint ")
        set(first TRUE)
        while(points)
            list(POP_FRONT points label value)
            if(NOT first)
                string(APPEND text ", ")
            endif()
            set(first FALSE)
            string(APPEND text "[\n\t\trdfs:label \"${label}\" ;\n\t\trdf:value ${value} ;\n\t]")
        endwhile()
        string(APPEND text " .\n\n")
    endif()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(header "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n@prefix plug:  <https://example.com/p:> .\n\n")

ttl_statement(choiceAsWritten "plug:flavor" 0 2 "lv2:enumeration " "A" 0 "B" 0.5 "C" 1)
ttl_statement(choiceFixed "plug:flavor" 0 2 "lv2:enumeration " "A" 0 "B" 1 "C" 2)
ttl_statement(integerAsWritten "plug:octave" -2 2 "lv2:enumeration " "-2" 0 "-1" 0.25 "0" 0.5 "1" 0.75 "2" 1)
ttl_statement(integerFixed "plug:octave" -2 2 "lv2:enumeration " "-2" -2 "-1" -1 "0" 0 "1" 1 "2" 2)
ttl_statement(toggle "plug:on" 0 1 "lv2:enumeration , lv2:toggled " "Off" 0 "On" 1)
ttl_statement(continuous "plug:gain" -12 12 "")

set(asWritten "${header}${toggle}${choiceAsWritten}${continuous}${integerAsWritten}")
set(expected "${header}${toggle}${choiceFixed}${continuous}${integerFixed}")

file(MAKE_DIRECTORY "${WORK}")
set(ttl "${WORK}/dsp.ttl")
file(WRITE "${ttl}" "${asWritten}")

foreach(run IN ITEMS first second)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DTTL=${ttl}" -P "${SCRIPT}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${run} run failed")
    endif()
    file(READ "${ttl}" result)
    if(NOT result STREQUAL expected)
        message(FATAL_ERROR "after the ${run} run the metadata reads\n${result}\ninstead of\n${expected}")
    endif()
endforeach()

message(STATUS "choice and integer scale points rewritten to plain values; the rest and a second run unchanged")
