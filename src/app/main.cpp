/*
 * Turns the command line into options and runs the app; options that don't parse exit with 2.
 */
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    bool help = false;
    if (!app::ParseOptions(argc, argv, options, error, help)) {
        std::cerr << "game: " << error << "\n";
        return 2;
    }
    if (help) return 0;
    return app::Run(options);
}
