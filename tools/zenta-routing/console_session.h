#pragma once
// The console as a command opens it: the session's company, its sales parameters, and the
// command line's period in place of the default one; the orders a command names, ticked.

#include "console/core/routing_console.h"
#include "export/core/initial_load.h"
#include "tools/zenta-routing/cli.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace zenta::cli {

// Opens the console on the session's company and the command line's period; a company the
// user cannot work for, or one without sales parameters, stops the command.
void openConsole(Context& context, RoutingConsole& console);

// The caption of an order page ("Pendentes", ...), a layout's name ("PathFind", ...) and the
// console's period ("DD/MM/AAAA a DD/MM/AAAA"), for the reasons a command gives.
const char* pageCaption(OrderPage page);
const char* layoutName(RoutingLayout layout);
std::string periodText(const RoutingConsole& console);

// Ticks exactly these orders of the page's list. An order the list does not show stops the
// command, saying why: no such order, already sent, or outside the list's period.
void tickOrders(Context& context, RoutingConsole& console, OrderPage page,
                const std::vector<double>& orders);

// As tickOrders on "Pendentes", except that orders already sent are left out and returned: a
// rerun of an export that stopped half-way sends only what is missing. When every order was
// sent already the command stops, saying so.
std::vector<double> tickPendingOrders(Context& context, RoutingConsole& console,
                                      const std::vector<double>& orders);

// The files a run writes into a folder: those new or changed since the watch began.
class FolderWatch {
public:
    explicit FolderWatch(std::filesystem::path folder);
    std::vector<std::string> written() const; // full paths, sorted

private:
    struct Seen {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        bool operator==(const Seen&) const = default;
    };
    std::map<std::string, Seen> scan() const;

    std::filesystem::path m_folder;
    std::map<std::string, Seen> m_before;
};

// The company's export folder as its sales parameters hold it.
std::filesystem::path exportFolderOf(const RoutingConsole& console);

// Prints a "Carga Inicial" list (products, vehicles, customers of the period) as the page
// shows it; a page the company's layout lacks stops the command.
void listInitialLoad(Context& context, ListaCarga page);

// The customers' tax-registration check of the ticked pending orders, without a window;
// returns its result lines. Blocked orders come back unticked.
RowSet checkTaxRegistrations(Context& context, RowSet& pending);

} // namespace zenta::cli
