#pragma once

// The helper moved to support/; this name stays for the tests that still include it.
#include "support/temp_dir.h"
