# Compiling sources together, a few to one compiler run.
#
# Nearly every source here includes JUCE's headers, about 180,000 lines that take
# the compiler some 8 seconds each time, far longer than most of our own files.
# So a target's sources are compiled in batches: a generated file includes up to
# ORRELIN_BATCH_SIZE of them, and the headers are read once per batch. A target
# gets as few batches as that allows, filled evenly, so that the two compiler
# runs of a -j2 build finish together. A batch is rewritten only when its list of
# files changes, so an edit recompiles only its own batch.
#
# Sources that must stay alone (they need options of their own) are simply not
# passed here.

set(ORRELIN_BATCH_SIZE 12 CACHE STRING "Most sources compiled together in one compiler run")

# orrelin_compile_together(<target> <source>...): adds the sources to the target
# in batches. Returns the batch files in ORRELIN_BATCHES (for source properties
# such as warnings), and lists them in the global ORRELIN_BATCH_FILES for the
# check that files of one batch keep their names apart.
function(orrelin_compile_together target)
    set(sources "")
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        list(APPEND sources "${path}")
    endforeach()
    list(SORT sources)
    list(LENGTH sources count)
    if(count EQUAL 0)
        return()
    endif()
    math(EXPR batch_count "(${count} + ${ORRELIN_BATCH_SIZE} - 1) / ${ORRELIN_BATCH_SIZE}")
    math(EXPR last_batch "${batch_count} - 1")

    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/together/${target}")
    set(batches "")
    foreach(index RANGE ${last_batch})
        math(EXPR first "${index} * ${count} / ${batch_count}")
        math(EXPR end "(${index} + 1) * ${count} / ${batch_count}")
        math(EXPR length "${end} - ${first}")
        list(SUBLIST sources ${first} ${length} batch_sources)

        set(batch "${batch_dir}/${target}_${index}.cpp")
        set(content "// Generated: sources of ${target} compiled together.\n")
        foreach(source IN LISTS batch_sources)
            # Relative, so that the compiler cache serves every clone of the tree.
            file(RELATIVE_PATH path "${batch_dir}" "${source}")
            string(APPEND content "#include \"${path}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
        list(APPEND batches "${batch}")
    endforeach()
    target_sources(${target} PRIVATE ${batches})
    set_property(GLOBAL APPEND PROPERTY ORRELIN_BATCH_FILES ${batches})
    set(ORRELIN_BATCHES ${batches} PARENT_SCOPE)
endfunction()
