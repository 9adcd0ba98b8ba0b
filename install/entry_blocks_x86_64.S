/* The loop over an entry's whole blocks (entry_blocks_x86.inc) for the x86-64 builds:
   void EntryBlocksSse2(EntryBlocks* job), in either calling convention: the record comes in
   rcx on Windows and in rdi elsewhere, every register that either keeps for its caller is
   saved, and the loop's vector registers (xmm6 and xmm7, which Windows keeps) too. */

        .intel_syntax noprefix

#define FRAME_REG rsp
#define BLOCK_REG rdi
#define LEFT_ADDR rbp
#include "install/entry_blocks_x86.inc"

/* After the return address and eight saved registers the stack is 8 bytes off 16: a frame of
   8 more than a multiple of 16 brings it back. */
#define SAVED_XMM6 208
#define SAVED_XMM7 224
#define FRAME 248

#ifdef _WIN64
#define JOB_ARGUMENT rcx
#define SEH(...) __VA_ARGS__
#else
#define JOB_ARGUMENT rdi
#define SEH(...)
#endif

        .text
        .p2align 4
        .globl  EntryBlocksSse2
#ifdef _WIN64
        .def    EntryBlocksSse2; .scl 2; .type 32; .endef
        .seh_proc EntryBlocksSse2
#else
        .type   EntryBlocksSse2, @function
#endif
EntryBlocksSse2:
        .irp    r, rbp, rbx, rsi, rdi, r12, r13, r14, r15
        push    \r
        SEH(.seh_pushreg \r)
        .endr
        sub     rsp, FRAME
        SEH(.seh_stackalloc FRAME)
        movdqa  [rsp + SAVED_XMM6], xmm6
        SEH(.seh_savexmm xmm6, SAVED_XMM6)
        movdqa  [rsp + SAVED_XMM7], xmm7
        SEH(.seh_savexmm xmm7, SAVED_XMM7)
        SEH(.seh_endprologue)
        /* The loop takes neither r8 nor anything above it: the record's address stays there. */
        mov     r8, JOB_ARGUMENT
        BLOCKS_IN r8
        BLOCKS_LOOP
        BLOCKS_OUT r8
        movdqa  xmm6, [rsp + SAVED_XMM6]
        movdqa  xmm7, [rsp + SAVED_XMM7]
        add     rsp, FRAME
        .irp    r, r15, r14, r13, r12, rdi, rsi, rbx, rbp
        pop     \r
        .endr
        ret
#ifdef _WIN64
        .seh_endproc
#else
        .size   EntryBlocksSse2, . - EntryBlocksSse2
        .section .note.GNU-stack, "", @progbits
#endif
