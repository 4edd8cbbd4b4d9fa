# The data of Japanese synthesis (feature letters of tense and articles, topic patterns, number
# scale words), compiled from data/transfer/japanese_synthesis.txt against the category tables.
set(synthesis_data_dir "${PROJECT_SOURCE_DIR}/data/transfer")
set(synthesis_tables "${CMAKE_CURRENT_BINARY_DIR}/SynthesisTablesData.cpp")
add_custom_command(
  OUTPUT "${synthesis_tables}"
  COMMAND Python3::Interpreter "${synthesis_data_dir}/gen_synthesis_tables.py"
          "${synthesis_data_dir}/japanese_synthesis.txt" "${PROJECT_SOURCE_DIR}/data/linguistics"
          "${synthesis_tables}"
  DEPENDS "${synthesis_data_dir}/japanese_synthesis.txt" "${synthesis_data_dir}/gen_synthesis_tables.py"
          "${PROJECT_SOURCE_DIR}/data/linguistics/feature_sets.txt"
          "${PROJECT_SOURCE_DIR}/data/linguistics/source_pos.txt"
          "${PROJECT_SOURCE_DIR}/data/linguistics/gen_category_tables.py"
  COMMENT "Compiling the Japanese synthesis data")
target_sources(engine_transfer PRIVATE "${synthesis_tables}")

# The compiler's own checks: what it must refuse.
if(BUILD_TESTING)
  add_test(NAME synthesis_data_compiler_checks
           COMMAND Python3::Interpreter "${synthesis_data_dir}/test_gen_synthesis_tables.py")
  set_tests_properties(synthesis_data_compiler_checks PROPERTIES
    ENVIRONMENT "SYNTHESIS_LINGUISTICS_DIR=${PROJECT_SOURCE_DIR}/data/linguistics")
endif()
