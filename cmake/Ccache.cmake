# Use ccache when it is installed: JUCE's modules dominate a clean build.
find_program(ORRELIN_CCACHE ccache)
if(ORRELIN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${ORRELIN_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ORRELIN_CCACHE}")
endif()
