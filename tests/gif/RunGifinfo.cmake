# Runs gifinfo on FILE and checks its exit code (EXPECT_RC) and that its combined
# output matches EXPECT_OUTPUT. EMULATOR runs it in a cross build (wine, qemu).
execute_process(COMMAND ${EMULATOR} ${GIFINFO} ${FILE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${out}${err}")
endif()
