#include "returns/gui/returns_console.h"

#include "returns/gui/inconsistency_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <memory>

namespace zenta {

namespace {

// The Ui of an import run: everything as the console's, except that letting pending window
// messages run leaves the user's input waiting, so that no other action starts inside the run's
// transaction.
class RunUi : public Ui {
public:
    explicit RunUi(Ui& ui) : m_ui(ui) {}
    void message(MessageKind kind, const std::string& text, const std::string& title) override {
        m_ui.message(kind, text, title);
    }
    bool confirm(const std::string& text, const std::string& title) override {
        return m_ui.confirm(text, title);
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest& r) override {
        return m_ui.chooseFileToOpen(r);
    }
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest& r) override {
        return m_ui.chooseFileToSave(r);
    }
    void progressShow() override { m_ui.progressShow(); }
    void progressCaption(const std::string& caption) override { m_ui.progressCaption(caption); }
    void progressMaximum(int maximum) override { m_ui.progressMaximum(maximum); }
    void progressPosition(int position) override { m_ui.progressPosition(position); }
    void progressHide() override { m_ui.progressHide(); }
    void processEvents() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    Ui& m_ui;
};

} // namespace

void QtDesktopLauncher::openWithDefaultApplication(const std::filesystem::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void QtReturnDriverPort::showInconsistencies(const returns::FileReturnImporter& importer) {
    const std::unique_ptr<TF_ImportacaoRotas> window(createInconsistencyWindow(
        importer.importer(), importer.inconsistencias(), m_ui, m_console));
    window->showModal();
}

void QtReturnDriverPort::refreshReturns() {
    if (onRefresh)
        onRefresh();
}

void QtReturnDriverPort::focusCompany() {
    if (onFocusCompany)
        onFocusCompany();
}

void QtReturnDriverPort::processaRetornoVisilog() {
    if (onVisilog)
        onVisilog();
}

void QtReturnDriverPort::processaRetornoMonitoramento() {
    if (onMonitoring)
        onMonitoring();
}

void processarRetorno(Database& db, Ui& ui, const returns::ReturnParameters& parameters,
                      const Value& codigoEmpresa, QtReturnDriverPort& port) {
    RunUi runUi(ui);
    returns::B_ProcessarRetornoClick(db, runUi, parameters, codigoEmpresa, port);
}

} // namespace zenta
