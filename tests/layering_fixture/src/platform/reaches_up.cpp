// Fixture of the layering check: the platform layer reaching up into the configuration.
#include "config/app_config.h"
