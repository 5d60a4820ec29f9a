# Fails the link of PICK.EXE when the file weighs more than LIMIT bytes, and
# removes it, so that a build never leaves an oversized program behind.
file(SIZE ${EXE} bytes)
if(bytes GREATER LIMIT)
  file(REMOVE ${EXE})
  message(FATAL_ERROR "PICK.EXE is ${bytes} bytes, more than ${LIMIT}")
endif()
