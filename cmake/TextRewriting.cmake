# Helpers for the build's text rewrites: the mended JUCE wrapper copies
# (JuceWrapperFixes.cmake). Usable in script mode.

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
