# Rewrites the scale points of the LV2 metadata so that each choice's rdf:value
# is the plain value the plug-in expects for it.
#
# Usage: cmake -DTTL=<bundle>/dsp.ttl -P FixLv2ScalePoints.cmake
#
# JUCE 7.0.5's LV2 wrapper declares a discrete parameter with its plain range
# (lv2:minimum 0, lv2:maximum N-1 for a choice of N) and takes the values a host
# sends as plain values too, but it writes the scale points as normalised values
# (i / (N-1)). A host that offers the choices by label then sends the normalised
# value of a label, which the plug-in reads as a different choice. The i-th scale
# point must instead be minimum + i * (maximum - minimum) / (N-1), which is i for
# a choice. Toggles (range 0..1) already come out right and are left alone; a
# file whose scale points already hold plain values comes out byte for byte the
# same, so running this twice, or on metadata from a JUCE without the fault,
# changes nothing.

include("${CMAKE_CURRENT_LIST_DIR}/TextRewriting.cmake")

if(NOT DEFINED TTL)
    message(FATAL_ERROR "FixLv2ScalePoints: pass -DTTL=<path to dsp.ttl>")
endif()
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "FixLv2ScalePoints: no file at ${TTL}")
endif()

file(READ "${TTL}" original)

# The plain value of the scale point at `index` of a parameter with `count`
# scale points over [minimum, maximum]. JUCE makes only choices, integers and
# toggles discrete, so the range and its steps are whole numbers.
function(_orrelin_plain_value out_var subject minimum maximum count index)
    foreach(bound IN ITEMS "${minimum}" "${maximum}")
        if(NOT bound MATCHES "^-?[0-9]+$")
            message(FATAL_ERROR "FixLv2ScalePoints: ${subject} has the non-integer bound ${bound}; "
                                "its scale points cannot be computed here")
        endif()
    endforeach()
    math(EXPR span "${maximum} - (${minimum})")
    math(EXPR steps "${count} - 1")
    math(EXPR remainder "${span} % ${steps}")
    if(NOT remainder EQUAL 0)
        message(FATAL_ERROR "FixLv2ScalePoints: ${subject} spans ${span} in ${steps} steps, not in whole numbers")
    endif()
    math(EXPR value "${minimum} + ${index} * (${span} / ${steps})")
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# Fixes one statement (a subject and its properties, up to the terminating " .").
# The text holds semicolons, so it is only ever handled as a quoted string.
function(_orrelin_fix_statement out_var statement)
    set(${out_var} "${statement}" PARENT_SCOPE)

    if(NOT statement MATCHES "lv2:portProperty[^\n]*lv2:enumeration")
        return()
    endif()
    if(statement MATCHES "lv2:portProperty[^\n]*lv2:toggled")
        return()
    endif()
    if(NOT statement MATCHES "lv2:scalePoint")
        return()
    endif()

    # The subject (plug:<id>) opens the statement, after the blank line before it.
    string(STRIP "${statement}" subject)
    string(REGEX MATCH "^[^ \t\n]+" subject "${subject}")

    if(NOT statement MATCHES "lv2:minimum[ \t]+([^ \t\n;]+)")
        message(FATAL_ERROR "FixLv2ScalePoints: ${subject} is an enumeration without lv2:minimum")
    endif()
    set(minimum "${CMAKE_MATCH_1}")
    if(NOT statement MATCHES "lv2:maximum[ \t]+([^ \t\n;]+)")
        message(FATAL_ERROR "FixLv2ScalePoints: ${subject} is an enumeration without lv2:maximum")
    endif()
    set(maximum "${CMAKE_MATCH_1}")

    string(REGEX MATCHALL "rdf:value[ \t]+[^ \t\n;]+" values "${statement}")
    list(LENGTH values count)
    if(count LESS 2)
        return()
    endif()

    # Rebuilt piece by piece: each rdf:value in turn, in the order JUCE writes
    # the choices (by index), gets the plain value of its index.
    set(fixed "")
    set(rest "${statement}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(REGEX MATCH "rdf:value[ \t]+" keyword "${rest}")
        string(FIND "${rest}" "${keyword}" at)
        string(LENGTH "${keyword}" keywordLength)
        math(EXPR valueStart "${at} + ${keywordLength}")
        string(SUBSTRING "${rest}" 0 ${valueStart} before)
        string(SUBSTRING "${rest}" ${valueStart} -1 rest)
        string(REGEX MATCH "^[^ \t\n;]+" oldValue "${rest}")
        string(LENGTH "${oldValue}" oldLength)
        string(SUBSTRING "${rest}" ${oldLength} -1 rest)

        _orrelin_plain_value(newValue "${subject}" "${minimum}" "${maximum}" ${count} ${index})
        # A value already equal to the plain one keeps its spelling ("2" or "2.0").
        if(oldValue EQUAL newValue)
            set(newValue "${oldValue}")
        endif()
        string(APPEND fixed "${before}${newValue}")
    endforeach()
    string(APPEND fixed "${rest}")

    set(${out_var} "${fixed}" PARENT_SCOPE)
endfunction()

set(result "")
set(rest "${original}")
orrelin_take_turtle_statement(rest statement)
while(NOT statement STREQUAL "")
    _orrelin_fix_statement(fixed "${statement}")
    string(APPEND result "${fixed}")
    orrelin_take_turtle_statement(rest statement)
endwhile()
string(APPEND result "${rest}")

orrelin_write_if_changed("${TTL}" "${result}")
