	.text
	.syntax unified
	.eabi_attribute	67, "2.09"
	.cpu	strongarm
	.file	"sample.cpp"
	.section	.text.Twice,"ax",%progbits
	.globl	Twice
	.p2align	2
	.type	Twice,%function
	.code	32
Twice:
	.fnstart
	.save	{r4, lr}
	push	{r4, lr}
	.pad	#8
	sub	sp, sp, #8
	sub	sp, sp, #256
	mov	r4, r0
	bl	Add
	ldr	r1, .LCPI0_0
	add	r0, r0, r4
	add	sp, sp, #264
	pop	{r4, lr}
	mov	pc, lr
	.p2align	2
.LCPI0_0:
	.long	g_Count
.Lfunc_end0:
	.size	Twice, .Lfunc_end0-Twice
	.cantunwind
	.fnend

	.section	.text.Add,"ax",%progbits
	.globl	Add
	.p2align	2
	.type	Add,%function
	.code	32
Add:
	.fnstart
	add	r0, r0, r1
	mov	pc, lr
.Lfunc_end1:
	.size	Add, .Lfunc_end1-Add
	.cantunwind
	.fnend

	.section	.text.Calls,"ax",%progbits
	.globl	Calls
	.p2align	2
	.type	Calls,%function
	.code	32
Calls:
	.fnstart
	@APP
	push	{lr}
	mov	lr, pc
	mov	pc, r0
	pop	{lr}
	mov	pc, lr
	@NO_APP
.Lfunc_end2:
	.size	Calls, .Lfunc_end2-Calls
	.cantunwind
	.fnend

	.section	.text.Guarded,"ax",%progbits
	.globl	Guarded
	.p2align	2
	.type	Guarded,%function
	.code	32
Guarded:
	.fnstart
	push	{r4, r5, lr}
	sub	sp, sp, #4
	movs	r4, r0
	addeq	sp, sp, #4
	popeq	{r4, r5, lr}
	moveq	pc, lr
	bl	Add
	add	sp, sp, #4
	pop	{r4, r5, pc}
.Lfunc_end3:
	.size	Guarded, .Lfunc_end3-Guarded
	.cantunwind
	.fnend

	.section	.text._Z6Inlinev,"axG",%progbits,_Z6Inlinev,comdat
	.hidden	_Z6Inlinev
_Z6Inlinev:
	mov	pc, lr
	.type	g_Table,%object
	.section	.rodata.g_Table,"a",%progbits
g_Table:
	.long	Twice
	.section	.rodata.str1.1,"aMS",%progbits,1
.Lstr:
	.asciz	"text"
	.section	.data.g_Count,"aw",%progbits
g_Count:
	.long	7
	.section	.bss.g_Zero,"aw",%nobits
g_Zero:
	.zero	4
	.bss
	.ident	"clang"
	.section	".note.GNU-stack","",%progbits
	.addrsig
	.addrsig_sym Twice
	.eabi_attribute	30, 3
