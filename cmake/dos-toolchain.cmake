# The DOS build: Debian's g++ and binutils generating 16-bit real-mode code
# (g++ -m16). There is no C library or libgcc for this target; src/dos brings
# the little the system needs.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing can be linked before src/dos is: check the compilers without linking.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(QUARRYTONE_DOS ON CACHE BOOL "Build the DOS executable instead of the emulated PC")
