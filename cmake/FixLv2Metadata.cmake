# Mends what hosts read wrongly in the LV2 bundle's metadata as JUCE writes it.
#
# Usage: cmake -DBUNDLE=<path to the .lv2 folder> -DPLUGIN_CLASS=<lv2 class, e.g. PitchPlugin>
#              -P FixLv2Metadata.cmake
#
# - The maintainer's e-mail is written as a bare address in angle brackets, a
#   relative IRI that hosts resolve to a file inside the bundle; it becomes a
#   mailto: IRI.
# - The plug-in is only an lv2:Plugin, so hosts file it under no category; it
#   gets PLUGIN_CLASS beside that.
# - The programs are written as presets whose whole description sits in the
#   manifest. Hosts such as Ardour take a preset that has no rdfs:seeAlso for one
#   the user saved. As in the usual LV2 layout, the manifest now names each
#   preset and points with rdfs:seeAlso to presets.ttl, which holds its state.
#
# Running it again on mended files changes nothing.

include("${CMAKE_CURRENT_LIST_DIR}/TextRewriting.cmake")

foreach(required BUNDLE PLUGIN_CLASS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "FixLv2Metadata: pass -D${required}=...")
    endif()
endforeach()
foreach(file manifest.ttl dsp.ttl)
    if(NOT EXISTS "${BUNDLE}/${file}")
        message(FATAL_ERROR "FixLv2Metadata: no ${file} in ${BUNDLE}")
    endif()
endforeach()

set(plugin_type "\ta lv2:Plugin ;\n")
set(classed_plugin_type "\ta lv2:Plugin , lv2:${PLUGIN_CLASS} ;\n")

# The plug-in's statement is the one that declares the plug-in type; a UI or a
# preset is declared with another type.
function(_orrelin_add_plugin_class text_var)
    string(REPLACE "${plugin_type}" "${classed_plugin_type}" text "${${text_var}}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# --- dsp.ttl: the maintainer's address and the plug-in's class
file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" dsp "${dsp}")
_orrelin_add_plugin_class(dsp)
orrelin_write_if_changed("${BUNDLE}/dsp.ttl" "${dsp}")

# --- manifest.ttl: the class again, and the presets' states in a file of their own
file(READ "${BUNDLE}/manifest.ttl" manifest)
_orrelin_add_plugin_class(manifest)

set(presets_file "presets.ttl")
set(see_also "\trdfs:seeAlso <${presets_file}> .\n")
string(FIND "${manifest}" "${see_also}" already_split)
if(already_split EQUAL -1)
    # The prefixes, for presets.ttl.
    string(REGEX MATCHALL "@prefix[^\n]*\n" prefix_lines "${manifest}")
    string(REPLACE ";" "" prefixes "${prefix_lines}")

    set(kept "")
    set(preset_statements "")
    set(rest "${manifest}")
    orrelin_take_turtle_statement(rest statement)
    while(NOT statement STREQUAL "")
        if(statement MATCHES "\ta pset:Preset ;\n")
            # The state is the statement's last property; the manifest keeps the rest.
            string(REGEX REPLACE ";\n\tstate:state [^\n]* \\.\n$" ";\n${see_also}" named "${statement}")
            if(named STREQUAL statement)
                message(FATAL_ERROR "FixLv2Metadata: a preset in ${BUNDLE}/manifest.ttl does not end with its "
                                    "state:state; its layout is not the one this script knows:\n${statement}")
            endif()
            string(APPEND kept "${named}")
            string(APPEND preset_statements "${statement}")
        else()
            string(APPEND kept "${statement}")
        endif()
        orrelin_take_turtle_statement(rest statement)
    endwhile()
    string(APPEND kept "${rest}")

    if(NOT preset_statements STREQUAL "")
        string(REGEX REPLACE "^\n+" "" preset_statements "${preset_statements}")
        orrelin_write_if_changed("${BUNDLE}/${presets_file}" "${prefixes}\n${preset_statements}")
        set(manifest "${kept}")
    endif()
endif()
orrelin_write_if_changed("${BUNDLE}/manifest.ttl" "${manifest}")
