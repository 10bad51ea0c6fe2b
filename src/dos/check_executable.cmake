# Prints the executable's segments against their 64 KiB (the linker has
# already refused any that overflows), from the symbols exe.ld defines, and
# refuses code a 386 without a coprocessor cannot run: x87 instructions, and
# those of the 486 and later (g++ -march=i386 makes none; inline assembly
# could).
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJDUMP} -d -M i8086 --no-show-raw-insn -j .text ${ELF}
                OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\n +([0-9a-f]+):\t(f[a-z0-9]+|bswap|cmpxchg[a-z0-9]*|xadd|cpuid|rdtsc|rdmsr|wrmsr|cmov[a-z]+|invd|wbinvd|invlpg)[ \n]"
       beyond_386 "${code}")
if(beyond_386)
  message(FATAL_ERROR "QUARRYTN.EXE: '${CMAKE_MATCH_2}' at ${CMAKE_MATCH_1}h needs more than a 386 "
                      "without a coprocessor")
endif()

function(symbol name out)
  string(REGEX MATCH "([0-9a-f]+) [A-Za-z] ${name}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "QUARRYTN.EXE: ${name} missing from ${ELF}")
  endif()
  math(EXPR value "0x${CMAKE_MATCH_1}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

symbol(__code_size code)
symbol(__data_image_end data_image)
symbol(__bss_end data_end)
symbol(__far_size far)
symbol(__file_size file)
math(EXPR stack "0xFFFE - ${data_end}")

function(report label bytes)
  math(EXPR percent "${bytes} * 100 / 65536")
  string(LENGTH "${bytes}" width)
  math(EXPR pad "6 - ${width}")
  string(REPEAT " " ${pad} spaces)
  message(STATUS "${label}${spaces}${bytes} of 65536 bytes (${percent} %)")
endfunction()

message(STATUS "QUARRYTN.EXE: ${file} bytes")
report("  code segment:                " ${code})
report("  data segment, constants:     " ${data_image})
report("  data segment, up to stack:   " ${data_end})
message(STATUS "  stack:                       ${stack} bytes (at least 8192)")
report("  far storage segment:         " ${far})
