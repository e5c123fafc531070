#pragma once
// Ravex's web API under /ravex. Login:
//   POST /ravex/token  password=...&username=...&grant_type=password (form-encoded, whatever
//   content type the client names)
// answers {"access_token": "...", "token_type": "bearer", "expires_in": 86399} when the user and
// password match the script; every other call needs "Authorization: Bearer TOKEN". Master data,
// invoiced trips and routes are scripted answers (monitoring_api.h).

#include "tools/fake-platforms/fake_platforms.h"

namespace zenta::fake {

std::unique_ptr<FakeService> makeRavexService();

} // namespace zenta::fake
