	.section	.text.Jump,"ax",%progbits
	.type	Jump,%function
Jump:
	push	{r4, lr}
	mov	r2, r0
	bl	Jump
	pop	{r4, lr}
	mov	pc, r2
.Lfunc_end0:
	.size	Jump, .Lfunc_end0-Jump
