// Read by wpp before every source of the 8086 PICK.EXE (-fi): a called
// function may change AX, BX, CX, DX and ES, so that it need not save them
// (Open Watcom's own default keeps all but AX, which costs a push and a pop
// per register in nearly every function), and takes its first four
// arguments in AX, DX, BX and CX, one each, in that order. Every object of
// the program is compiled with it, and the machine code of the build
// declares its own conventions, so caller and callee always agree.
#pragma aux default parm [ax] [dx] [bx] [cx] modify [ax bx cx dx es]
