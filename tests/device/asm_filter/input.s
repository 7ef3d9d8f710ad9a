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
	.save	{r11, lr}
	push	{r11, lr}
	.setfp	r11, sp
	mov	r11, sp
	add	r0, r0, r0
	pop	{r11, lr}
	mov	pc, lr
.Lfunc_end0:
	.size	Twice, .Lfunc_end0-Twice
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
