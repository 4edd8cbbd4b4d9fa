# The source rules' terms, virtual categories and conversion codes, compiled from
# data/transfer/pure_rules.txt together with the grammar they belong to.
set(pure_rule_dir "${PROJECT_SOURCE_DIR}/data/transfer")
set(pure_rule_tables "${CMAKE_CURRENT_BINARY_DIR}/PureRuleTablesData.cpp")
file(GLOB pure_rule_linguistics CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/linguistics/*.txt"
     "${PROJECT_SOURCE_DIR}/data/linguistics/gen_category_tables.py")
add_custom_command(
  OUTPUT "${pure_rule_tables}"
  COMMAND Python3::Interpreter "${pure_rule_dir}/gen_pure_rule_tables.py"
          "${PROJECT_SOURCE_DIR}/data/grammar/english.grammar" "${PROJECT_SOURCE_DIR}/data/linguistics"
          "${pure_rule_dir}/pure_rules.txt" "${pure_rule_tables}"
  DEPENDS "${pure_rule_dir}/pure_rules.txt" "${pure_rule_dir}/gen_pure_rule_tables.py"
          "${PROJECT_SOURCE_DIR}/data/grammar/english.grammar" "${PROJECT_SOURCE_DIR}/data/grammar/gen_grammar_tables.py"
          ${pure_rule_linguistics}
  COMMENT "Compiling the source rules' structures and conversion codes")
target_sources(engine_transfer PRIVATE "${pure_rule_tables}")

# The compiler's own checks: what it must refuse.
if(BUILD_TESTING)
  add_test(NAME pure_rule_compiler_checks
           COMMAND Python3::Interpreter "${pure_rule_dir}/test_gen_pure_rule_tables.py")
  set_tests_properties(pure_rule_compiler_checks PROPERTIES
    ENVIRONMENT "GRAMMAR_LINGUISTICS_DIR=${PROJECT_SOURCE_DIR}/data/linguistics")
endif()
