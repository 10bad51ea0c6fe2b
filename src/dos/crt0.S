// Start-up, the BIOS/DOS call gate and the timer interrupt stub of the DOS
// build. Assembled as g++ -m16 code is: 16-bit segments, 32-bit registers,
// near calls that push 32-bit return addresses (calll/retl), and with
// -mregparm=3 the first argument in EAX.
        .code16gcc

// ---- Start-up ---------------------------------------------------------------
// DOS enters with CS:IP and SS:SP from the header (exe.ld) and DS = ES = the
// PSP. The data segment follows the code; g++ code wants DS = ES = SS.
        .section .text.start, "ax"
        .globl _start
_start:
        // The rest of the program runs 32-bit instructions. An 8086 keeps FLAGS
        // bits 12-15 set, a 286 in real mode keeps them clear; only a 386 or
        // later lets them change. This test uses 16-bit instructions only.
        pushfw
        popw    %ax
        movw    %ax, %cx
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lnot_386
        orw     $0xF000, %cx
        pushw   %cx
        popfw
        pushfw
        popw    %ax
        testw   $0xF000, %ax
        jz      .Lnot_386
        movw    %ds, %bx
        movw    %cs, %dx
        addw    $__data_segment_delta, %dx
        cli
        movw    %dx, %ss
        movl    $__stack_top, %esp
        sti
        movw    %dx, %ds
        movw    %dx, %es
        movw    %dx, %cs:stub_data_segment
        cld
        // .bss is zeroed here, before any C++ runs; the far storage after the
        // data segment is zeroed by the system's own zeroing, through its blocks.
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        addr32 rep stosb
        movw    %dx, DosDataSegment
        movw    %bx, DosPspSegment
        calll   DosStart
        // DosStart ends through DOS and never comes back; should it, exit 255.
        movw    $0x4CFF, %ax
        int     $0x21

// DS is still the PSP here; the message is in the code segment.
.Lnot_386:
        pushw   %cs
        popw    %ds
        movw    $not_386_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
not_386_message:
        .ascii  "QUARRYTN needs a 386 or later.\r\n$"

// ---- BIOS and DOS calls -----------------------------------------------------
// void DosInterrupt(DosRegisters* r): loads the registers from *r, runs the
// handler in the interrupt table for r->Vector as the INT instruction would
// (flags pushed, interrupts off, far call, the handler's IRET), and stores
// the registers and flags back. The record is reached through EBP, which is
// SS-relative, so DS may be swapped for the call (a read into a far block).
// Layout: EAX 0, EBX 4, ECX 8, EDX 12, ESI 16, EDI 20, DS 24, ES 26,
// FLAGS 28, Vector 30 (dos_calls.h).
        .text
        .globl DosInterrupt
DosInterrupt:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        movl    %eax, %ebp
        movzbl  30(%ebp), %ebx
        shll    $2, %ebx
        xorw    %cx, %cx
        movw    %cx, %fs
        pushl   %fs:(%ebx)              // the handler's offset:segment
        pushl   %ebp
        movl    4(%ebp), %ebx
        movl    8(%ebp), %ecx
        movl    12(%ebp), %edx
        movl    16(%ebp), %esi
        movl    20(%ebp), %edi
        movw    26(%ebp), %es
        movl    0(%ebp), %eax
        movw    24(%ebp), %ds
        pushfw
        cli
        lcallw  *%ss:6(%esp)            // past the flags and the saved EBP
        xchgl   %ebp, (%esp)
        movl    %eax, 0(%ebp)
        movl    %ebx, 4(%ebp)
        movl    %ecx, 8(%ebp)
        movl    %edx, 12(%ebp)
        movl    %esi, 16(%ebp)
        movl    %edi, 20(%ebp)
        movw    %es, 26(%ebp)
        pushfw
        popw    28(%ebp)
        addl    $8, %esp
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl

// ---- Timer interrupt stub ---------------------------------------------------
// The vector points here while a handler of ours is installed. The handler is
// a plain near function (DosTimerHandler); it runs with DS = ES = SS = our
// data segment on a stack of its own, since the interrupt may come while DOS
// or the BIOS is on theirs. An interrupt that arrives while the handler runs
// (a chained handler may enable interrupts) is held: it is taken once the
// handler returns, as the interrupt controller would hold it. Its end of
// interrupt is the handler's own, so nothing else arrives meanwhile.
        .globl DosTimerStub
DosTimerStub:
        cmpb    $0, %cs:stub_busy
        jne     1f
        movb    $1, %cs:stub_busy
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %cs:stub_saved_ss
        movl    %esp, %cs:stub_saved_esp
        movw    %cs:stub_data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $DosInterruptStackTop, %esp
        cld
2:      movb    $0, %cs:stub_pending
        calll   *DosTimerHandler
        cli
        cmpb    $0, %cs:stub_pending
        jne     2b
        movw    %cs:stub_saved_ss, %ss
        movl    %cs:stub_saved_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movb    $0, %cs:stub_busy
        iretw
1:      movb    $1, %cs:stub_pending
        iretw

// Kept in the code segment: at the interrupt nothing else is known.
stub_data_segment:      .word 0
stub_saved_ss:          .word 0
stub_saved_esp:         .long 0
stub_busy:              .byte 0
stub_pending:           .byte 0

// The handler's stack: its own calls, and the chained BIOS handler with
// whatever hooks the BIOS tick (int 1Ch) on the way; the data segment has
// room to spare.
        .section .bss
        .balign 16
        .globl DosInterruptStack
DosInterruptStack:
        .skip   4096
DosInterruptStackTop:
        .section .note.GNU-stack, "", @progbits
