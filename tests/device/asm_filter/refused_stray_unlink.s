	.section	.text.Stray,"ax",%progbits
	.type	Stray,%function
Stray:
	push	{r4, lr}
	sub	sp, sp, #8
	bl	Stray
	add	sp, sp, #8
	mov	r0, #0
	pop	{r4, lr}
	mov	pc, lr
.Lfunc_end0:
	.size	Stray, .Lfunc_end0-Stray
