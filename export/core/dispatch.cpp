/*
 * Wraps one action in the progress panel and the pending list's suspension. The caption is tested
 * before the page: a send caption hands over to enviarPedidos whichever page is shown, and
 * otherwise the page picks the export or the re-export. File runs go through runFiles, which lets
 * the context choose where they execute.
 */
#include "export/core/dispatch.h"

namespace zenta {

namespace {

// The pending list repaints again however the action ends.
class SuspendedList {
public:
    // Keeps a reference to the function, not a copy, so the function must outlive this guard.
    explicit SuspendedList(const std::function<void(bool)>& suspend) : m_suspend(suspend) {
        if (m_suspend)
            m_suspend(true);
    }
    ~SuspendedList() {
        if (m_suspend)
            m_suspend(false);
    }
    SuspendedList(const SuspendedList&) = delete;
    SuspendedList& operator=(const SuspendedList&) = delete;

private:
    const std::function<void(bool)>& m_suspend;
};

void runFiles(ExportConsole& console, const GerarContext& context,
              const std::function<void(ExportConsole&)>& run) {
    if (context.geraArquivos)
        context.geraArquivos(run);
    else
        run(console);
}

} // namespace

void generateOrSend(ExportConsole& console, const GerarContext& context) {
    Ui& ui = console.environment().ui;
    ui.progressShow();
    ui.progressPosition(0);
    ui.progressCaption("");
    ui.processEvents();
    try {
        // Declared inside the try block so that, on an exception, the list resumes before a
        // handler hides the panel or rethrows.
        SuspendedList suspended(context.suspendeListaPendentes);
        if (context.legendaGerar == kEnviarCaption) {
            if (context.enviarPedidos)
                context.enviarPedidos();
            else
                ui.progressHide();
            return;
        }
        if (context.pagina == OrderPage::Pendentes) {
            if (context.consultaClienteSefaz)
                context.consultaClienteSefaz();
            bool searched = false;
            // `searched` is a local captured by reference and read right afterwards, so
            // geraArquivos must not return until the run has ended.
            runFiles(console, context, [&](ExportConsole& on) {
                searched = geraArquivosRoteirizacao(on, context.workbooks);
            });
            // A run that recorded states has searched already.
            if (!searched)
                console.localizar();
        } else if (context.pagina == OrderPage::Enviados) {
            runFiles(console, context,
                     [&](ExportConsole& on) { geraArquivosEnviados(on, context.workbooks); });
        }
        ui.progressHide();
    } catch (const SilentCancel&) {
        ui.progressHide();
    } catch (const OperationCancelled&) {
        // Stopped at the person's request: the operation has said where.
        ui.progressHide();
    } catch (...) {
        ui.progressHide();
        throw;
    }
}

} // namespace zenta
