/*
 * Starts the program by handing the command line to textEngineMain, whose result becomes the exit
 * status.
 */
#include "engine/driver/TextEJTranslationHelper.h"

int main(int argc, char** argv) { return textEngineMain(argc, argv); }
