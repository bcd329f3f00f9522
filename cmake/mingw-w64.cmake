# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX threading variant, which
# the framework's std::thread use needs). Programs come from the build machine; libraries and
# headers only from the MinGW root and from the prefix given in KORVELA_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(korvela_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${korvela_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${korvela_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${korvela_mingw_triplet}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${korvela_mingw_triplet})
if(DEFINED ENV{KORVELA_WINDOWS_DEPS})
    list(APPEND CMAKE_FIND_ROOT_PATH "$ENV{KORVELA_WINDOWS_DEPS}")
endif()
if(KORVELA_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${KORVELA_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no libstdc++, libgcc or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
