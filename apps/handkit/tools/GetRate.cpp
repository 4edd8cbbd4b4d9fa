// GetRate: prints the converter's exchange rates, yen per unit of each currency in the
// converter's order (US, Canadian and Australian dollar, euro, pound, won, then the user's
// own currency), one per line, at most seven. They come from a local rate file: the one
// named on the command line, else "Rates.txt" beside this program. A rate line is a currency
// code and the rate; blank lines and lines starting with '#' are skipped.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::path(argv[0]).parent_path() / "Rates.txt";
    std::ifstream in(file);
    if (!in) {
        std::cerr << "GetRate: cannot read " << file.string() << "\n";
        return 1;
    }
    int printed = 0;
    std::string line;
    while (printed < 7 && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string code, rate;
        if (!(fields >> code) || code[0] == '#' || !(fields >> rate))
            continue;
        std::cout << rate << "\n";
        ++printed;
    }
    return printed > 0 ? 0 : 1;
}
