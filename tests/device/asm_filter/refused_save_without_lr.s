	.section	.text.NoLink,"ax",%progbits
	.type	NoLink,%function
NoLink:
	push	{r4, r5}
	mov	r4, r0
	pop	{r4, r5}
	mov	pc, lr
.Lfunc_end0:
	.size	NoLink, .Lfunc_end0-NoLink
