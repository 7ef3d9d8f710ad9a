	.section	.text.Leaves,"ax",%progbits
	.type	Leaves,%function
Leaves:
	push	{r4, lr}
	bl	Leaves
	mov	pc, lr
.Lfunc_end0:
	.size	Leaves, .Lfunc_end0-Leaves
