// The progress ring moved to the shared views; this name stays for code that still includes it here.
#pragma once

#include "shared/busy_spinner.h"
