#pragma once
// Trafegus' web API under /trafegus: no login endpoint; every call carries Basic
// authentication with the script's user and password, and the "X-App-Trafegus" header with
// the script's "app_id" when one is given. Vehicles, drivers and trips are scripted answers
// (monitoring_api.h).

#include "tools/fake-platforms/fake_platforms.h"

namespace zenta::fake {

std::unique_ptr<FakeService> makeTrafegusService();

} // namespace zenta::fake
