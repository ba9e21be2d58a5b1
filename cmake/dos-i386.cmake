# Cross build of VORNAK.EXE for MS-DOS with Debian's clang and GNU ld: 32-bit code with operand
# prefixes for real mode (hence a 386), no C library, linked by cmake/dos.ld into a tiny-model
# image behind an MZ header. Needs clang, libc6-dev-i386 and lib32stdc++-12-dev.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(VORNAK_DOS ON)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
# A 386 and nothing newer: later instructions such as CMOV stop an emulated 386 or 486 cold.
# Optimized across units when linked: the primitives that MS-DOS answers with a constant (no
# lock, no identity, no link) then take the shared code that asks them away with them, which
# one 64 KiB segment for code, data and stack needs. A function whose copies, inlined by the
# link into the run's one large function, cost more bytes than its calls is kept out of line
# with [[gnu::noinline]]; each such mark was measured on VORNAK.EXE's size.
set(CMAKE_CXX_FLAGS_INIT "-march=i386 -m16 -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables \
-fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections -flto")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The compiler's own helpers, for whatever it calls besides our code.
execute_process(COMMAND clang --target=i386-linux-gnu --rtlib=compiler-rt -print-libgcc-file-name
                OUTPUT_VARIABLE VORNAK_DOS_BUILTINS OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(VORNAK_DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(VORNAK_DOS_OBJCOPY NAMES objcopy REQUIRED)
# The linker's and the archiver's way into clang's bitcode: LLVM's plugin, which clang depends on.
execute_process(COMMAND clang -print-resource-dir OUTPUT_VARIABLE clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(VORNAK_DOS_LTO_PLUGIN NAMES LLVMgold.so HINTS ${clang_resources}/../.. PATHS /usr/lib/llvm-14/lib REQUIRED NO_DEFAULT_PATH)
find_program(VORNAK_DOS_AR NAMES ar REQUIRED)
set(CMAKE_CXX_ARCHIVE_CREATE "${VORNAK_DOS_AR} qc --plugin ${VORNAK_DOS_LTO_PLUGIN} <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "${VORNAK_DOS_AR} q --plugin ${VORNAK_DOS_LTO_PLUGIN} <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "${VORNAK_DOS_AR} s --plugin ${VORNAK_DOS_LTO_PLUGIN} <TARGET>")
# Linked as ELF, which the plugin takes part in, then written out as the bare image. LLVM takes
# BSWAP, a 486 instruction, for one every x86 has, and orders two strings by it where it expands
# a memcmp: none is expanded.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${VORNAK_DOS_LD} -m elf_i386 -plugin ${VORNAK_DOS_LTO_PLUGIN} -plugin-opt=mcpu=i386 -plugin-opt=-max-loads-per-memcmp=0 \
-plugin-opt=-max-loads-per-memcmp-opt-size=0 --gc-sections --no-warn-rwx-segments -T ${CMAKE_CURRENT_LIST_DIR}/dos.ld <LINK_FLAGS> <OBJECTS> -o <TARGET>.elf <LINK_LIBRARIES> ${VORNAK_DOS_BUILTINS}"
    "${VORNAK_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
