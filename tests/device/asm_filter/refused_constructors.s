	.section	.init_array,"aw",%init_array
	.long	StartUp
