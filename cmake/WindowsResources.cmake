# The Windows resource section of a program target: the icon made from the committed PNG files
# (16, 32 and 48 pixels as 32-bit images, 256 pixels stored as PNG), the version information
# and the manifest, all from resources/windows/korvela.rc.in. It replaces the resource script
# the framework would generate.
function(korvela_add_windows_resources target)
    find_program(KORVELA_ICOTOOL icotool REQUIRED)

    set(icon_dir "${PROJECT_SOURCE_DIR}/resources/icon")
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    set(korvela_ico "${out_dir}/korvela.ico")
    set(korvela_manifest "${PROJECT_SOURCE_DIR}/resources/windows/korvela.manifest")
    set(korvela_version_commas "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

    add_custom_command(OUTPUT "${korvela_ico}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
        COMMAND "${KORVELA_ICOTOOL}" --create --output "${korvela_ico}" --bit-depth=32
                "${icon_dir}/icon-16.png" "${icon_dir}/icon-32.png" "${icon_dir}/icon-48.png"
                --raw "${icon_dir}/icon-256.png"
        DEPENDS "${icon_dir}/icon-16.png" "${icon_dir}/icon-32.png" "${icon_dir}/icon-48.png"
                "${icon_dir}/icon-256.png"
        VERBATIM)

    set(rc_file "${out_dir}/korvela.rc")
    configure_file("${PROJECT_SOURCE_DIR}/resources/windows/korvela.rc.in" "${rc_file}" @ONLY)
    set_source_files_properties("${rc_file}" PROPERTIES OBJECT_DEPENDS "${korvela_ico};${korvela_manifest}")

    # Drop the framework's generated script; ours takes its place.
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources EXCLUDE REGEX "/resources\\.rc$")
    set_property(TARGET ${target} PROPERTY SOURCES ${sources} "${rc_file}")
endfunction()
