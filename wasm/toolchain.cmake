# clang for WebAssembly with what Debian 12 has: wasi-libc, libc++ and
# libc++abi for wasm32 (libc++-14-dev-wasm32, libc++abi-14-dev-wasm32),
# the compiler's run-time (libclang-rt-14-dev-wasm32) and wasm-ld (lld-14),
# all under /usr.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
