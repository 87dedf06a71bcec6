// The Orvane program.
#include "shell/app.h"

int main(int argc, char** argv) { return app::run(argc, argv); }
