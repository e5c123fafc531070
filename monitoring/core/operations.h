#pragma once
// Which chain runs for an operation on a platform. Each platform's chains live in their own
// file and join the table in operations.cpp; a pair with no chain tells the user so.

#include "monitoring/core/monitoring_types.h"

namespace zenta::monitoring {

class MonitoringForm;

// Runs after the validation and the authentication; true when the operation did its work.
using PlatformOperation = bool (*)(MonitoringForm& form);

PlatformOperation findPlatformOperation(Platform platform, Operation operation);

} // namespace zenta::monitoring
