# The platform a source file belongs to is in its name: Name_linux.cpp only on Linux,
# Name_windows.cpp only on Windows, Name_posix.cpp everywhere but Windows. Other files are
# portable.
function(korvela_keep_platform_sources list_var)
    set(files ${${list_var}})
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        list(FILTER files EXCLUDE REGEX "_linux\\.[a-z]+$")
    endif()
    if(WIN32)
        list(FILTER files EXCLUDE REGEX "_posix\\.[a-z]+$")
    else()
        list(FILTER files EXCLUDE REGEX "_windows\\.[a-z]+$")
    endif()
    set(${list_var} ${files} PARENT_SCOPE)
endfunction()
