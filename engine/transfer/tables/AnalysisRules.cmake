# The analysis rules of Japanese generation, compiled from data/transfer/analysis_rules.txt with
# the category, Japanese part-of-speech and semantic atom names of data/linguistics/.
set(analysis_rule_dir "${PROJECT_SOURCE_DIR}/data/transfer")
set(analysis_rule_tables "${CMAKE_CURRENT_BINARY_DIR}/AnalysisRuleTables.cpp")
add_custom_command(
  OUTPUT "${analysis_rule_tables}"
  COMMAND Python3::Interpreter "${analysis_rule_dir}/gen_analysis_rules.py"
          "${analysis_rule_dir}/analysis_rules.txt" "${PROJECT_SOURCE_DIR}/data/linguistics" "${analysis_rule_tables}"
  DEPENDS "${analysis_rule_dir}/analysis_rules.txt" "${analysis_rule_dir}/gen_analysis_rules.py"
          "${PROJECT_SOURCE_DIR}/data/linguistics/gen_category_tables.py"
          "${PROJECT_SOURCE_DIR}/data/linguistics/source_pos.txt"
          "${PROJECT_SOURCE_DIR}/data/linguistics/target_pos.txt"
          "${PROJECT_SOURCE_DIR}/data/linguistics/semantic_atoms.txt"
          "${PROJECT_SOURCE_DIR}/data/linguistics/feature_sets.txt"
  COMMENT "Compiling the analysis rules")
target_sources(engine_transfer PRIVATE "${analysis_rule_tables}")

# The compiler's own checks: what it must refuse.
if(BUILD_TESTING)
  add_test(NAME analysis_rule_compiler_checks
           COMMAND Python3::Interpreter "${analysis_rule_dir}/test_gen_analysis_rules.py")
  set_tests_properties(analysis_rule_compiler_checks PROPERTIES
    ENVIRONMENT "ANALYSIS_LINGUISTICS_DIR=${PROJECT_SOURCE_DIR}/data/linguistics")
endif()

# The tests' own small rule file, compiled the same way into a table set of its own.
if(BUILD_TESTING)
  set(analysis_test_rules "${CMAKE_CURRENT_SOURCE_DIR}/tests/data/analysis_test_rules.txt")
  set(analysis_test_tables "${CMAKE_CURRENT_BINARY_DIR}/AnalysisTestRuleTables.cpp")
  add_custom_command(
    OUTPUT "${analysis_test_tables}"
    COMMAND Python3::Interpreter "${analysis_rule_dir}/gen_analysis_rules.py"
            "${analysis_test_rules}" "${PROJECT_SOURCE_DIR}/data/linguistics" "${analysis_test_tables}"
            kAnalysisTestTables
    DEPENDS "${analysis_test_rules}" "${analysis_rule_dir}/gen_analysis_rules.py"
            "${PROJECT_SOURCE_DIR}/data/linguistics/gen_category_tables.py"
    COMMENT "Compiling the analysis test rules")
  # The test program is made after the table files are read.
  cmake_language(DEFER CALL target_sources transfer_tests PRIVATE "${analysis_test_tables}")
endif()
