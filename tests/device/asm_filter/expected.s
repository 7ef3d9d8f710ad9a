	.text
	.syntax unified
	.cpu	strongarm
	.file	"sample.cpp"
	.section	.text$Twice,"xr"
	.globl	Twice
	.p2align	2
	.code	32
Twice:
	stmdb	sp!, {r4, lr}
	sub	sp, sp, #8
	sub	sp, sp, #256
	mov	r4, r0
	bl	Add
	ldr	r1, .LCPI0_0
	add	r0, r0, r4
	add	sp, sp, #264
	ldm	sp!, {r4, pc}
	.p2align	2
.LCPI0_0:
	.long	g_Count
.Lfunc_end0:

	.section	.text$Add,"xr"
	.globl	Add
	.p2align	2
	.code	32
Add:
	add	r0, r0, r1
	mov	pc, lr
.Lfunc_end1:

	.section	.text$Calls,"xr"
	.globl	Calls
	.p2align	2
	.code	32
Calls:
	@APP
	stmdb	sp!, {lr}
	mov	lr, pc
	mov	pc, r0
	ldm	sp!, {pc}
	@NO_APP
.Lfunc_end2:

	.section	.text$Guarded,"xr"
	.globl	Guarded
	.p2align	2
	.code	32
Guarded:
	stmdb	sp!, {r4, r5, lr}
	sub	sp, sp, #4
	movs	r4, r0
	addeq	sp, sp, #4
	ldmeq	sp!, {r4, r5, pc}
	bl	Add
	add	sp, sp, #4
	ldm	sp!, {r4, r5, pc}
.Lfunc_end3:

	.section	.text$_Z6Inlinev,"xr"
	.linkonce	discard
_Z6Inlinev:
	mov	pc, lr
	.section	.rdata$g_Table,"dr"
g_Table:
	.long	Twice
	.section	.rdata$str1.1,"dr"
.Lstr:
	.asciz	"text"
	.section	.data$g_Count,"dw"
g_Count:
	.long	7
	.section	.bss,"bw"
g_Zero:
	.zero	4
	.section	.bss,"bw"
	.section	.pdata,"dr"
	.long	Calls
	.long	1 | (((.Lfunc_end2 - Calls) / 4) << 8) | (1 << 30)
	.long	Guarded
	.long	2 | (((.Lfunc_end3 - Guarded) / 4) << 8) | (1 << 30)
	.long	Twice
	.long	3 | (((.Lfunc_end0 - Twice) / 4) << 8) | (1 << 30)
