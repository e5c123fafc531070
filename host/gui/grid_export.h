#pragma once
// The list export of the windows: the operation itself lives with the other operations.

#include "host/core/grid_export.h"
