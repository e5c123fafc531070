// The services of the fake platforms server; each new stand-in adds its maker here.

#include "tools/fake-platforms/fake_platforms.h"
#include "tools/fake-platforms/services/edocmanager.h"
#include "tools/fake-platforms/services/visilog.h"

namespace zenta::fake {

std::vector<std::unique_ptr<FakeService>> makeServices() {
    std::vector<std::unique_ptr<FakeService>> services;
    services.push_back(makeEDocManagerService());
    services.push_back(makeVisilogService());
    return services;
}

} // namespace zenta::fake
