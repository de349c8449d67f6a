# Compiling sources together, a few to one compiler run.
#
# Nearly every source here includes JUCE's headers, about 180,000 lines that take
# the compiler some 8 seconds each time, far longer than most of our own files.
# So sources of one folder are compiled in batches: a generated file includes a
# handful of them, and the headers are read once per batch. Folders stay apart,
# so that a batch holds code of one kind. A batch is rewritten only when its list
# of files changes, so an edit recompiles only its own batch.
#
# Sources that must stay alone (they replace global functions, or need options
# of their own) are simply not passed here.

set(ORRELIN_BATCH_SIZE 8 CACHE STRING "Sources compiled together in one compiler run")

# orrelin_compile_together(<target> <source>...): adds the sources to the target,
# in batches of at most ORRELIN_BATCH_SIZE files from one folder. Returns the
# batch files in ORRELIN_BATCHES (for source properties such as warnings).
function(orrelin_compile_together target)
    set(batches "")
    set(remaining "")
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        list(APPEND remaining "${path}")
    endforeach()
    list(SORT remaining)
    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/together")
    while(remaining)
        list(GET remaining 0 first)
        get_filename_component(folder "${first}" DIRECTORY)
        get_filename_component(folder_name "${folder}" NAME)
        set(batch_sources "")
        set(others "")
        foreach(source IN LISTS remaining)
            get_filename_component(source_folder "${source}" DIRECTORY)
            list(LENGTH batch_sources count)
            if(source_folder STREQUAL folder AND count LESS ORRELIN_BATCH_SIZE)
                list(APPEND batch_sources "${source}")
            else()
                list(APPEND others "${source}")
            endif()
        endforeach()
        set(remaining ${others})

        # The folders batched, for the check that their files keep their names apart.
        file(RELATIVE_PATH relative_folder "${PROJECT_SOURCE_DIR}" "${folder}")
        set_property(GLOBAL APPEND PROPERTY ORRELIN_BATCHED_FOLDERS "${relative_folder}")

        list(LENGTH batches index)
        set(batch "${batch_dir}/${target}_${folder_name}_${index}.cpp")
        set(content "// Generated: sources of ${target} compiled together.\n")
        foreach(source IN LISTS batch_sources)
            # Relative, so that the compiler cache serves every clone of the tree.
            file(RELATIVE_PATH path "${batch_dir}" "${source}")
            string(APPEND content "#include \"${path}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
        list(APPEND batches "${batch}")
    endwhile()
    target_sources(${target} PRIVATE ${batches})
    set(ORRELIN_BATCHES ${batches} PARENT_SCOPE)
endfunction()
