// textengine: one job per process, chosen by the command line: translate (the default),
// judge (-j), alternate (-t), learning (-p) or look-up (-w).
#pragma once

// Exit values of a run.
constexpr int kExitDone = 0;
constexpr int kExitUsage = -1;
constexpr int kExitConfiguration = -2;
constexpr int kExitSourceFile = -3;
constexpr int kExitResultFile = -4;

// Runs the job of the command line; the value is the program's exit value.
int textEngineMain(int argc, char** argv);

void doTranslation();
void doAlternateTranslation();
void doLearning();
void doSearch();
