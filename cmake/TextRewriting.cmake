# Helpers shared by the build's text rewrites: the mended JUCE wrapper copies
# (JuceWrapperFixes.cmake) and the LV2 metadata scripts run after the LV2 build
# (FixLv2Metadata.cmake, FixLv2ScalePoints.cmake). Usable in script mode.

include_guard(GLOBAL)

# Writes `text` to `path` only when it differs from what is there, so that
# configuring or building again leaves the file's time alone and rebuilds nothing.
function(orrelin_write_if_changed path text)
    set(current "")
    if(EXISTS "${path}")
        file(READ "${path}" current)
    endif()
    if(NOT current STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()

# Moves the first statement of the Turtle text in the variable named `rest_var`,
# up to and with its terminating " .\n", into the variable named `statement_var`.
# When no statement is left, `statement_var` is empty and `rest_var` keeps what
# follows the last statement.
#
# JUCE ends every statement with " ." at the end of a line, and no literal in its
# LV2 metadata holds a line break, so " .\n" only ever ends a statement.
function(orrelin_take_turtle_statement rest_var statement_var)
    string(FIND "${${rest_var}}" " .\n" end)
    if(end EQUAL -1)
        set(${statement_var} "" PARENT_SCOPE)
        return()
    endif()
    math(EXPR end "${end} + 3")
    string(SUBSTRING "${${rest_var}}" 0 ${end} statement)
    string(SUBSTRING "${${rest_var}}" ${end} -1 rest)
    set(${statement_var} "${statement}" PARENT_SCOPE)
    set(${rest_var} "${rest}" PARENT_SCOPE)
endfunction()
