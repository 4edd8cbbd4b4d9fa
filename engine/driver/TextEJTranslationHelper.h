// textengine: one job per process, chosen by the command line: translate (the default),
// judge (-j), alternate (-t), learning (-p) or look-up (-w).
#pragma once

// Exit values of a run.
constexpr int kExitDone = 0;
constexpr int kExitUsage = -1;
constexpr int kExitConfiguration = -2;
constexpr int kExitSourceFile = -3;
constexpr int kExitResultFile = -4;
// The sentence scan failed: nothing was translated and no result file was written.
constexpr int kExitSentenceScan = -5;
// A dictionary file turned out damaged while the job ran: standard error names it, and no
// result file was written.
constexpr int kExitDamagedDictionary = -6;

// Runs the job of the command line; the value is the program's exit value.
int textEngineMain(int argc, char** argv);

// The translate job (or the judge or alternate job it branches to). False, after the message
// "Sentence scan error", when the text could not be split into sentences, and when a
// dictionary file turned out damaged (gDriver.dictionaryDamaged, the file named on standard
// error).
bool doTranslation();
void doAlternateTranslation();
void doLearning();
void doSearch();
