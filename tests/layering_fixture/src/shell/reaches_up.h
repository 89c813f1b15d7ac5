#pragma once
// Fixture of the layering check: the shell reaching up into the program.
#include "lib/run.h"
