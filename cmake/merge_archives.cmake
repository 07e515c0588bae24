# One static archive from several (an ar MRI script): OUT, and INPUTS
# separated by "|".
string(REPLACE "|" ";" inputs "${INPUTS}")
set(script "create ${OUT}\n")
foreach(lib ${inputs})
  string(APPEND script "addlib ${lib}\n")
endforeach()
string(APPEND script "save\nend\n")
file(WRITE "${OUT}.mri" "${script}")
execute_process(COMMAND "${AR}" -M INPUT_FILE "${OUT}.mri" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ar -M failed: ${rc}")
endif()
