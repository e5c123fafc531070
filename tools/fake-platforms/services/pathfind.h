#pragma once
// PathFind's monitoring API under /pathfind. Login:
//   POST /pathfind/login  {"operationCode": "...", "userCode": "...", "uuid": "..."}
// answers {"token": "..."} when the three match the script's "operation_code", "user" and
// "password"; every other call needs "Authorization: Bearer TOKEN". The release workflow's
// resources are scripted answers (monitoring_api.h).

#include "tools/fake-platforms/fake_platforms.h"

namespace zenta::fake {

std::unique_ptr<FakeService> makePathFindService();

} // namespace zenta::fake
