# The variant cells of the alternate-word inflection sets, compiled from
# data/transfer/altword_variants.txt with the Japanese part-of-speech names of data/linguistics/.
set(altword_data_dir "${PROJECT_SOURCE_DIR}/data/transfer")
set(altword_variants "${CMAKE_CURRENT_BINARY_DIR}/AltWordVariantsData.cpp")
add_custom_command(
  OUTPUT "${altword_variants}"
  COMMAND Python3::Interpreter "${altword_data_dir}/gen_altword_variants.py"
          "${altword_data_dir}/altword_variants.txt" "${PROJECT_SOURCE_DIR}/data/linguistics" "${altword_variants}"
  DEPENDS "${altword_data_dir}/altword_variants.txt" "${altword_data_dir}/gen_altword_variants.py"
          "${PROJECT_SOURCE_DIR}/data/linguistics/target_pos.txt"
  COMMENT "Compiling the variant cells of the alternate-word inflection sets")
target_sources(engine_transfer PRIVATE "${altword_variants}")

# The compiler's own checks: what it must refuse.
if(BUILD_TESTING)
  add_test(NAME altword_variant_compiler_checks
           COMMAND Python3::Interpreter "${altword_data_dir}/test_gen_altword_variants.py")
  set_tests_properties(altword_variant_compiler_checks PROPERTIES
    ENVIRONMENT "ALTWORD_LINGUISTICS_DIR=${PROJECT_SOURCE_DIR}/data/linguistics")
endif()
