/*
 * Starts the desktop program; run ends the process itself, so main never returns.
 */
#include "lib/run.h"

int main() { tavrune::run(); }
