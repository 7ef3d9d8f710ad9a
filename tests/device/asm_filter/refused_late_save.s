	.section	.text.Late,"ax",%progbits
	.type	Late,%function
Late:
	cmp	r0, #0
	moveq	pc, lr
	push	{r4, lr}
	bl	Late
	pop	{r4, lr}
	mov	pc, lr
.Lfunc_end0:
	.size	Late, .Lfunc_end0-Late
