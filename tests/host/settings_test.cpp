#include "host/core/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace zenta {
namespace {

TEST(Settings, IniValuesWithEnvironmentOverrides) {
    const Settings settings = Settings::parse("; comment\n[Database]\nrole_password = S3GRED0\n"
                                              "[http]\ntimeout_seconds=30\n# other\n"
                                              "[regional]\ndecimal_separator=.\n");
    EXPECT_EQ(settings.get("database", "role_password"), "S3GRED0");
    EXPECT_EQ(settings.intValue("HTTP", "timeout_seconds", 5), 30);
    EXPECT_EQ(settings.intValue("http", "missing", 5), 5);
    EXPECT_FALSE(settings.get("visilog", "address"));
    ::setenv("ZENTA_HTTP_TIMEOUT_SECONDS", "12", 1);
    EXPECT_EQ(settings.intValue("http", "timeout_seconds", 5), 12);
    ::unsetenv("ZENTA_HTTP_TIMEOUT_SECONDS");

    const RegionalSettings regional = RegionalSettings::from(settings);
    EXPECT_EQ(regional.decimalSeparator, '.');
    EXPECT_EQ(regional.thousandSeparator, '.');
    EXPECT_EQ(RegionalSettings::from(Settings{}).decimalSeparator, ',');
}

} // namespace
} // namespace zenta
