# Cross build of VORNAK.EXE for MS-DOS with Debian's clang and GNU ld: 32-bit code with operand
# prefixes for real mode (hence a 386), no C library, linked by cmake/dos.ld into a tiny-model
# image behind an MZ header. Needs clang, libc6-dev-i386 and lib32stdc++-12-dev.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VORNAK_DOS ON)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
# A 386 and nothing newer: later instructions such as CMOV stop an emulated 386 or 486 cold.
set(CMAKE_CXX_FLAGS_INIT "-march=i386 -m16 -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables \
-fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The compiler's own helpers, for whatever it calls besides our code.
execute_process(COMMAND clang --target=i386-linux-gnu --rtlib=compiler-rt -print-libgcc-file-name
                OUTPUT_VARIABLE VORNAK_DOS_BUILTINS OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(VORNAK_DOS_LD NAMES ld.bfd ld REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${VORNAK_DOS_LD} -m elf_i386 --gc-sections -T ${CMAKE_CURRENT_LIST_DIR}/dos.ld <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${VORNAK_DOS_BUILTINS}")
