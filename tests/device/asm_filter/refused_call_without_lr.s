	.section	.text.Bare,"ax",%progbits
	.type	Bare,%function
Bare:
	sub	sp, sp, #8
	bl	Bare
	add	sp, sp, #8
	mov	pc, lr
.Lfunc_end0:
	.size	Bare, .Lfunc_end0-Bare
