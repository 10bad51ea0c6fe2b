# Prints the executable's segments against their 64 KiB (the linker has
# already refused any that overflows), from the symbols exe.ld defines.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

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
