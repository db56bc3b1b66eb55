# strip_notes.cmake -- run by CPack on its staged files: the program loses the .comment and .note sections too.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/games/island")
foreach(program ${programs})
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${program}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
