#include "call_win64.h"

// Microsoft x64 convention: the arguments arrive in RCX, RDX, R8 and R9; RBX, RBP, RSI, RDI,
// R12-R15 and XMM6-XMM15 are the callee's to keep, and so are this trampoline's towards its
// own caller. Frame below the eight pushed registers (232 bytes, which leaves the stack
// 16-byte aligned): 0-31 the callee's home area, 32-63 arguments 5-8, 64-223 this function's
// XMM6-XMM15, 224 the `after` pointer. Everything after the call is addressed from RSP, since
// RBP is one of the registers under test.
__asm__(
    ".text\n"
    ".globl CallWin64Checked\n"
    "CallWin64Checked:\n"
    "  pushq %rbx\n"
    "  pushq %rbp\n"
    "  pushq %rsi\n"
    "  pushq %rdi\n"
    "  pushq %r12\n"
    "  pushq %r13\n"
    "  pushq %r14\n"
    "  pushq %r15\n"
    "  subq $232, %rsp\n"
    "  movdqu %xmm6, 64(%rsp)\n"
    "  movdqu %xmm7, 80(%rsp)\n"
    "  movdqu %xmm8, 96(%rsp)\n"
    "  movdqu %xmm9, 112(%rsp)\n"
    "  movdqu %xmm10, 128(%rsp)\n"
    "  movdqu %xmm11, 144(%rsp)\n"
    "  movdqu %xmm12, 160(%rsp)\n"
    "  movdqu %xmm13, 176(%rsp)\n"
    "  movdqu %xmm14, 192(%rsp)\n"
    "  movdqu %xmm15, 208(%rsp)\n"
    "  movq %r9, 224(%rsp)\n"  // after
    "  movq %rcx, %rax\n"      // function
    "  movq %rdx, %r10\n"      // slots
    "  movq %r8, %r11\n"       // given
    "  movq 32(%r10), %rcx\n"
    "  movq %rcx, 32(%rsp)\n"  // argument 5
    "  movq 40(%r10), %rcx\n"
    "  movq %rcx, 40(%rsp)\n"  // argument 6
    "  movq 48(%r10), %rcx\n"
    "  movq %rcx, 48(%rsp)\n"  // argument 7
    "  movq 56(%r10), %rcx\n"
    "  movq %rcx, 56(%rsp)\n"  // argument 8
    // The registers under test: RBX to XMM15 from `given`, RBP the stack pointer at the call.
    "  movq 0(%r11), %rbx\n"
    "  movq 8(%r11), %rsi\n"
    "  movq 16(%r11), %rdi\n"
    "  movq 24(%r11), %r12\n"
    "  movq 32(%r11), %r13\n"
    "  movq 40(%r11), %r14\n"
    "  movq 48(%r11), %r15\n"
    "  movdqu 80(%r11), %xmm6\n"
    "  movdqu 96(%r11), %xmm7\n"
    "  movdqu 112(%r11), %xmm8\n"
    "  movdqu 128(%r11), %xmm9\n"
    "  movdqu 144(%r11), %xmm10\n"
    "  movdqu 160(%r11), %xmm11\n"
    "  movdqu 176(%r11), %xmm12\n"
    "  movdqu 192(%r11), %xmm13\n"
    "  movdqu 208(%r11), %xmm14\n"
    "  movdqu 224(%r11), %xmm15\n"
    "  movq %rsp, %rbp\n"
    "  movq %rsp, 64(%r9)\n"  // after->rspAtCall
    // The register arguments, each in its integer and its vector register.
    "  movq 0(%r10), %rcx\n"
    "  movq 8(%r10), %rdx\n"
    "  movq 16(%r10), %r8\n"
    "  movq 24(%r10), %r9\n"
    "  movq %rcx, %xmm0\n"
    "  movq %rdx, %xmm1\n"
    "  movq %r8, %xmm2\n"
    "  movq %r9, %xmm3\n"
    "  call *%rax\n"
    "  movq 224(%rsp), %r11\n"  // after
    "  movq %rbx, 0(%r11)\n"
    "  movq %rsi, 8(%r11)\n"
    "  movq %rdi, 16(%r11)\n"
    "  movq %r12, 24(%r11)\n"
    "  movq %r13, 32(%r11)\n"
    "  movq %r14, 40(%r11)\n"
    "  movq %r15, 48(%r11)\n"
    "  movq %rbp, 56(%r11)\n"
    "  movq %rsp, 72(%r11)\n"  // after->rspAfter
    "  movdqu %xmm6, 80(%r11)\n"
    "  movdqu %xmm7, 96(%r11)\n"
    "  movdqu %xmm8, 112(%r11)\n"
    "  movdqu %xmm9, 128(%r11)\n"
    "  movdqu %xmm10, 144(%r11)\n"
    "  movdqu %xmm11, 160(%r11)\n"
    "  movdqu %xmm12, 176(%r11)\n"
    "  movdqu %xmm13, 192(%r11)\n"
    "  movdqu %xmm14, 208(%r11)\n"
    "  movdqu %xmm15, 224(%r11)\n"
    // This function's own promise to its caller.
    "  movdqu 64(%rsp), %xmm6\n"
    "  movdqu 80(%rsp), %xmm7\n"
    "  movdqu 96(%rsp), %xmm8\n"
    "  movdqu 112(%rsp), %xmm9\n"
    "  movdqu 128(%rsp), %xmm10\n"
    "  movdqu 144(%rsp), %xmm11\n"
    "  movdqu 160(%rsp), %xmm12\n"
    "  movdqu 176(%rsp), %xmm13\n"
    "  movdqu 192(%rsp), %xmm14\n"
    "  movdqu 208(%rsp), %xmm15\n"
    "  addq $232, %rsp\n"
    "  popq %r15\n"
    "  popq %r14\n"
    "  popq %r13\n"
    "  popq %r12\n"
    "  popq %rdi\n"
    "  popq %rsi\n"
    "  popq %rbp\n"
    "  popq %rbx\n"
    "  ret\n");
