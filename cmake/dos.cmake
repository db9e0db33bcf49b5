# Building real-mode programs with the host's g++.

add_library(real_mode INTERFACE)
target_compile_options(real_mode INTERFACE
    -m16 -march=i486 -Os -g -ffreestanding -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none
    -fno-asynchronous-unwind-tables -mregparm=3 -freg-struct-return -mpreferred-stack-boundary=2 -fomit-frame-pointer
    -ffunction-sections -fdata-sections -malign-data=abi -Wa,--noexecstack
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics;-Wstack-usage=3072>")
target_link_options(real_mode INTERFACE
    -m16 -nostdlib -static -no-pie -T ${PROJECT_SOURCE_DIR}/runtime/program.ld
    LINKER:-N,--no-check-sections,--gc-sections,--build-id=none,--no-warn-rwx-segments,--fatal-warnings
    LINKER:--defsym=stack_bytes=${STACK_BYTES},--defsym=stack_guard_bytes=${STACK_GUARD_BYTES})

# Adds every folder below the given ones that has a CMakeLists.txt.
function(add_folders_under)
    foreach(root ${ARGN})
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/CMakeLists.txt)
        foreach(list ${lists})
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder})
        endforeach()
    endforeach()
endfunction()

# dos_library(name [LIBRARIES ...]): this folder's sources, as code that several programs share.
function(dos_library name)
    cmake_parse_arguments(arg "" "" "LIBRARIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.S)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${arg_LIBRARIES} real_mode)
endfunction()

# dos_program(name VERSION_TEXT text BINDING version [LIBRARIES ...] [SOURCES ...] [ENTRY symbol] [FOLDER dir])
#
# Builds build/<FOLDER>/<name>.exe from SOURCES, or from all of this folder's sources, and puts
# packages/<name>.pkg beside it. The target `name` is the ELF file, which addr2line and objdump can read.
function(dos_program name)
    cmake_parse_arguments(arg "" "VERSION_TEXT;BINDING;ENTRY;FOLDER" "LIBRARIES;SOURCES" ${ARGN})
    if(NOT arg_SOURCES)
        file(GLOB arg_SOURCES CONFIGURE_DEPENDS *.cpp *.S)
    endif()
    if(NOT arg_ENTRY)
        set(arg_ENTRY program_start)
    endif()
    if(NOT arg_FOLDER)
        set(arg_FOLDER dos)
    endif()
    set(folder ${PROJECT_BINARY_DIR}/${arg_FOLDER})
    file(MAKE_DIRECTORY ${folder})

    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.cpp.in ${name}_version.cpp @ONLY)
    add_executable(${name} ${arg_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.cpp)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} common)
    target_link_options(${name} PRIVATE LINKER:--entry=${arg_ENTRY},--defsym=entry_point=${arg_ENTRY})
    set_target_properties(${name} PROPERTIES
        SUFFIX .elf
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/elf
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/program.ld)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${folder}/${name}.exe
        BYPRODUCTS ${folder}/${name}.exe)

    file(GLOB package CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packages/${name}.pkg)
    if(package)
        configure_file(${package} ${folder}/${name}.pkg @ONLY NEWLINE_STYLE CRLF)
    endif()
endfunction()
