// The Orvane program.
#include "program/app.h"

int main(int argc, char** argv) { return app::run(argc, argv); }
