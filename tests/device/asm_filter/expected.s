	.text
	.syntax unified
	.cpu	strongarm
	.file	"sample.cpp"
	.section	.text$Twice,"xr"
	.globl	Twice
	.p2align	2
	.code	32
Twice:
	push	{r11, lr}
	mov	r11, sp
	add	r0, r0, r0
	pop	{r11, lr}
	mov	pc, lr
.Lfunc_end0:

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
