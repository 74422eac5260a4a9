#include "call_stdcall.h"

// i386 cdecl, so the C name carries a leading underscore. The frame pointer stays put across
// the call (stdcall keeps EBP, EBX, ESI and EDI), and EBX holds the stack pointer that the
// callee must leave behind.
__asm__(
    ".text\n"
    ".globl _CallStdcallAligned\n"
    "_CallStdcallAligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"  // arguments
    "  movl 16(%ebp), %ecx\n"  // argumentBytes
    "  movl %esp, %edi\n"
    "  subl %ecx, %edi\n"
    "  subl $32, %edi\n"  // room below the saved registers
    "  andl $-16, %edi\n"
    "  addl 20(%ebp), %edi\n"     // stack pointer at the call: stackModulo16 mod 16
    "  leal (%edi,%ecx), %ebx\n"  // where the callee must leave it
    "  movl %edi, %edx\n"
    "  cld\n"
    "  rep movsb\n"           // the arguments, first one lowest
    "  movl 8(%ebp), %eax\n"  // function
    "  movl %edx, %esp\n"
    "  call *%eax\n"
    "  movl %esp, %ecx\n"
    "  subl %ebx, %ecx\n"
    "  movl 24(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"  // *stackDrift
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");
