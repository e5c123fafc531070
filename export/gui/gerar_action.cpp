/*
 * Installs the handler behind the console's generate action. Each press builds a fresh export
 * console and a context of callbacks, then hands both to generateOrSend. File writing goes through
 * a worker run, where WorkerExportConsole wraps that export console and sends its reads and
 * searches back to the window's thread. Sending orders goes through a factory that makes a
 * MonitoringWindowBatch. The callbacks refer to objects local to the press, so they must not
 * outlive it.
 */
#include "export/gui/gerar_action.h"

#include "console/gui/console_form.h"
#include "export/core/console_export.h"
#include "export/core/dispatch.h"
#include "export/core/messages.h"
#include "export/core/send_orders.h"
#include "host/gui/background_run.h"
#include "monitoring/gui/monitoring_batch_window.h"
#include "taxcheck/gui/consulta_cliente_sefaz_form.h"

#include <QPushButton>
#include <optional>
#include <type_traits>

namespace zenta {

namespace {

// The trip-monitoring window in batch mode, owned by the console for one "Enviar".
class MonitoringWindowBatch : public MonitoringBatch {
public:
    explicit MonitoringWindowBatch(TF_IntegracaoPedidosRoteirizacao& console)
        : m_window(console.state().services(), &console) {}
    void setPedido(int codigoEmpresa, double sequencialPedido) override {
        m_window.form().vCodigoEmpresa = codigoEmpresa;
        m_window.form().vSequencialPedido = sequencialPedido;
    }
    void show() override { m_window.show(); }
    // Any outcome other than Done is reported as false.
    bool enviaPedidos() override {
        return m_window.window().press(monitoring::Operation::EnviaPedido) ==
               monitoring::PressOutcome::Done;
    }
    void showModal() override { m_window.showModal(); }

private:
    monitoring::MonitoringBatchWindow m_window;
};

// The console as a file run on the worker sees it: it tells through the run's Ui, and what it
// reads of the window or searches again happens on the window's thread while the worker waits,
// so that the connection and the lists are used by one thread at a time.
class WorkerExportConsole final : public ExportConsole {
public:
    // Takes the wrapped console's database, regional settings and clock and swaps in the run's Ui.
    // This class adds no thread hop for calls made directly on the database or clock.
    WorkerExportConsole(ExportConsole& console, BackgroundRunner& runner)
        : m_console(console),
          m_runner(runner), m_env{console.environment().db, runner.ui(),
                                  console.environment().regional, console.environment().clock} {}

    ExportEnvironment& environment() override { return m_env; }
    double codigoEmpresa() const override {
        return onWindow([this] { return m_console.codigoEmpresa(); });
    }
    // The view is copied but its characters stay the caller's, which holds because the caller
    // waits for the read.
    Value parametro(std::string_view column) const override {
        return onWindow([this, column] { return m_console.parametro(column); });
    }
    OrderListView pedidosPendentes() const override {
        return onWindow([this] { return m_console.pedidosPendentes(); });
    }
    OrderListView pedidosEnviados() const override {
        return onWindow([this] { return m_console.pedidosEnviados(); });
    }
    // Calls the runner directly because onWindow stores a result and a void call has none.
    void localizar() override {
        m_runner.onWindowThread([this] { m_console.localizar(); });
    }

private:
    // The optional lets a result type without a default constructor cross threads. It is
    // dereferenced unchecked, so the read must have completed when onWindowThread returns.
    template <class Read> std::invoke_result_t<Read> onWindow(Read read) const {
        std::optional<std::invoke_result_t<Read>> value;
        m_runner.onWindowThread([&] { value.emplace(read()); });
        return std::move(*value);
    }

    ExportConsole& m_console;
    BackgroundRunner& m_runner;
    ExportEnvironment m_env;
};

} // namespace

BackgroundRunner& conectaGerar(TF_IntegracaoPedidosRoteirizacao& console) {
    auto runner = std::make_shared<BackgroundRunner>(&console, &console.state().ui());
    // The action's copy of the shared pointer keeps the runner alive after this function returns,
    // so the returned reference depends on that action staying installed.
    console.actions().gerar = [&console, runner] {
        RoutingConsoleExport exportConsole(console.state(),
                                           RegionalSettings::from(console.settings()),
                                           console.currentMainPage(), console.currentOrderPage());
        exportConsole.setLocalizar([&console] { console.B_LocalizarClick(); });

        GerarContext context;
        context.pagina = console.currentOrderPage();
        // The caption was fixed when the console was first shown ("Enviar" for Ravex 2.0).
        if (const auto* button = console.findChild<QPushButton*>("B_Gerar"))
            context.legendaGerar = button->text().toStdString();
        context.consultaClienteSefaz = [&console] {
            RoutingConsole& state = console.state();
            gerenciaConsultaClienteSefaz(&console, state.services(),
                                         state.list(OrderPage::Pendentes).rows());
        };
        context.suspendeListaPendentes = [&console](bool suspend) {
            console.freezeList(OrderPage::Pendentes, suspend);
        };
        context.enviarPedidos = [&console, &exportConsole] {
            enviarPedidosMonitoramento(exportConsole, [&console] {
                return std::make_unique<MonitoringWindowBatch>(console);
            });
        };
        context.geraArquivos = [&exportConsole,
                                &runner](const std::function<void(ExportConsole&)>& run) {
            // Cleared before the run starts, or a cancellation left from an earlier run would
            // still be set for this one.
            runner->cancelFlag().clear();
            // The wrapper and the job are used by reference from this stack frame, so the run has
            // to end before this callback returns.
            WorkerExportConsole onWorker(exportConsole, *runner);
            runner->run(msg::kGerandoArquivosPedidos, [&](Ui&) { run(onWorker); });
        };
        generateOrSend(exportConsole, context);
    };
    return *runner;
}

} // namespace zenta
