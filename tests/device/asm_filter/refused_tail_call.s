	.section	.text.Tail,"ax",%progbits
	.type	Tail,%function
Tail:
	push	{r4, lr}
	bl	Tail
	pop	{r4, lr}
	b	Tail
.Lfunc_end0:
	.size	Tail, .Lfunc_end0-Tail
