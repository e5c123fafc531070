// The services of the fake platforms server; each new stand-in adds its maker here.

#include "tools/fake-platforms/fake_platforms.h"
#include "tools/fake-platforms/services/edocmanager.h"
#include "tools/fake-platforms/services/pathfind.h"
#include "tools/fake-platforms/services/ravex.h"
#include "tools/fake-platforms/services/trafegus.h"
#include "tools/fake-platforms/services/visilog.h"

namespace zenta::fake {

std::vector<std::unique_ptr<FakeService>> makeServices() {
    std::vector<std::unique_ptr<FakeService>> services;
    services.push_back(makeEDocManagerService());
    services.push_back(makeVisilogService());
    services.push_back(makePathFindService());
    services.push_back(makeRavexService());
    services.push_back(makeTrafegusService());
    return services;
}

} // namespace zenta::fake
