/* The loop over an entry's whole blocks (entry_blocks_x86.inc) for the 32-bit build:
   void EntryBlocksSse2(EntryBlocks* job), cdecl. */

        .intel_syntax noprefix

#define FRAME_REG esp
#define BLOCK_REG edi
#define LEFT_ADDR ebp
#include "install/entry_blocks_x86.inc"

#define JOB FRAME_USED
#define CALLER_ESP (FRAME_USED + 4)
#define FRAME (FRAME_USED + 12)

        .text
        .p2align 4
        .globl  _EntryBlocksSse2
        .def    _EntryBlocksSse2; .scl 2; .type 32; .endef
_EntryBlocksSse2:
        push    ebp
        push    ebx
        push    esi
        push    edi
        mov     eax, [esp + 20]
        /* The system keeps the stack aligned to 4 bytes only; the frame needs 16. */
        mov     edx, esp
        sub     esp, FRAME
        and     esp, -16
        mov     [esp + CALLER_ESP], edx
        /* Every register is the loop's: the record's address waits in the frame. */
        mov     [esp + JOB], eax
        BLOCKS_IN eax
        BLOCKS_LOOP
        mov     edx, [esp + JOB]
        BLOCKS_OUT edx
        mov     esp, [esp + CALLER_ESP]
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret
