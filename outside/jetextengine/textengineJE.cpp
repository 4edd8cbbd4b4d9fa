// textengineJE: see JeTextEngine.h.
#include "outside/jetextengine/JeTextEngine.h"

int main(int argc, char** argv) { return jetextengine::run(std::vector<std::string>(argv + 1, argv + argc)); }
