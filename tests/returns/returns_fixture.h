#pragma once
// A host database with two companies, their orders, customers and vehicles for the return
// import tests, and builders of return-file lines.

#include "host/core/scripted_ui.h"
#include "returns/core/return_parameters.h"
#include "returns/core/returns_page.h"
#include "tests/support/host_database.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_services.h"
#include "tests/support/ui_messages.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zenta::test {

// Company 1 (PathFind, toll type 9, trip category 4, updates coordinates) and company 2
// (Roadnet). Orders 101-112 of company 1 (105 cancelled, 106 reproved, 111 delivered at place
// 5), 201 of company 2. Vehicles 1 "ABC-1234", 2 "DEF 5678", 3 "GHI9J01" (active), 4
// "XYZ-9999" (inactive). Supplier 50 carries company 1's tax number.
class ReturnsFixture : public ::testing::Test {
protected:
    ReturnsFixture();

    Database& db() { return m_host.db(); }
    returns::ReturnParameters parameters(double company) {
        return returns::ReturnParameters::load(db(), company);
    }
    // Writes the lines with CR LF after each and returns the file's path.
    std::filesystem::path writeFile(const std::string& name, const std::vector<std::string>& lines,
                                    const std::string& lineEnd = "\r\n");
    Value scalar(const std::string& sql) { return db().scalar(sql); }
    long count(const std::string& table) { return m_host.count(table); }
    std::vector<std::string> messageTexts() const { return test::messageTexts(m_ui); }
    // Nothing of an import run stayed: no return, manifest, link, stored inconsistency, trip
    // expense, order in a manifest or changed coordinate.
    void expectNothingStayed();
    // Return 5 of company 1 with manifests 80 (orders 101-103, loading orders 1-3, delivery
    // orders 3, 1, 2, vehicle 1), 81 (order 104, loading started) and 82 (orders 107, 108, no
    // vehicle); return 6 without orders.
    void addImportedReturn();

    HostDatabase m_host;
    ScriptedUi m_ui;
    TempDir m_dir;
    TestServices m_services{m_host.db(), m_ui};
};

// Opens nothing; notes every file it was asked to open.
class RecordingLauncher : public returns::DesktopLauncher {
public:
    void openWithDefaultApplication(const std::filesystem::path& file) override {
        opened.push_back(file);
    }
    std::vector<std::filesystem::path> opened;
};

// A fixed-width line: texts placed at 1-based columns, blanks elsewhere, `width` characters.
std::string fixedLine(std::size_t width,
                      std::initializer_list<std::pair<std::size_t, std::string>> fields);

// PathFind lines with numbers already written as the planner writes them.
std::string pathFindHeader(const std::string& plate, const std::string& deliveries,
                           const std::string& distance, const std::string& toll);
std::string pathFindStop(const std::string& plate, const std::string& loading,
                         const std::string& customer, const std::string& order,
                         const std::string& latitude = "-19.9191",
                         const std::string& longitude = "-43.9386");
std::string pathFindMonitoringStop(const std::string& idRoute, const std::string& plate,
                                   const std::string& loading, const std::string& customer,
                                   const std::string& order, const std::string& routeCode = "R001",
                                   const std::string& poi = "POI-1");
std::string pathFindPolyline(const std::string& plate, const std::string& polyline);

} // namespace zenta::test
