/*
 * Builds the monitoring window and carries its operations and their log between two threads. A
 * press goes through the BackgroundRunner to MonitoringForm; the lines it logs come back through
 * WindowThreadLog, which hands them to MemoLog on the window's thread. The runner's Ui takes the
 * cancel request to the operation and the operation's progress to the run panel. FormShow copies
 * the header from the form, so callers set the form's fields before calling it.
 */
#include "monitoring/gui/monitoring_window.h"

#include "monitoring/gui/integracoes_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <fmt/format.h>

namespace zenta::monitoring {

namespace {

// Black leaves the switch and shares the final return, so a value outside the enumeration is drawn
// black too.
QColor colourOf(LogColour colour) {
    switch (colour) {
    case LogColour::Red:
        return Qt::red;
    case LogColour::Green:
        return Qt::darkGreen;
    case LogColour::Highlight:
        return QApplication::palette().color(QPalette::Highlight);
    case LogColour::Black:
        break;
    }
    return Qt::black;
}

// The box must already have its layout, since the button is added through it; the box owns the
// button.
QPushButton* operationButton(QGroupBox* box, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, box);
    button->setObjectName(name);
    box->layout()->addWidget(button);
    return button;
}

// The pane's log as the operation on the worker reaches it: each line and question is carried
// to the window's thread, in order, the worker waiting for it.
class WindowThreadLog final : public LogPort {
public:
    // Keeps references only, so the runner and the inner log must outlive this object.
    WindowThreadLog(BackgroundRunner& runner, LogPort& log) : m_runner(runner), m_log(log) {}
    void line(const std::string& text, LogColour colour) override {
        // Capturing by reference holds only because onWindowThread returns after the lambda has
        // run.
        m_runner.onWindowThread([&] { m_log.line(text, colour); });
    }
    bool confirm(const std::string& text) override {
        bool yes = false;
        m_runner.onWindowThread([&] { yes = m_log.confirm(text); });
        return yes;
    }

private:
    BackgroundRunner& m_runner;
    LogPort& m_log;
};

} // namespace

void MemoLog::line(const std::string& text, LogColour colour) {
    // A cursor of its own on the document, so the text goes to the end wherever the user has
    // clicked or selected in the pane.
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colourOf(colour));
    format.setFontWeight(colour == LogColour::Black ? QFont::Normal : QFont::Bold);
    // An empty document already has one paragraph to write into. Logging A and then B gives four
    // paragraphs: A, empty, B, empty.
    if (!m_memo->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(QString::fromStdString(text), format);
    cursor.insertBlock();
    // Drops the line's colour and weight before the pane takes this cursor over.
    cursor.setCharFormat(QTextCharFormat());
    m_memo->setTextCursor(cursor);
    m_memo->ensureCursorVisible();
    // Paints at once instead of at the next turn of the event loop. The call after it runs pending
    // events, so other handlers can run before line() returns.
    m_memo->repaint();
    QApplication::processEvents();
}

// Blocks until the user answers, and must run on the window's thread because it opens a widget.
// Closing the box with Escape counts as No.
bool MemoLog::confirm(const std::string& text) {
    return QMessageBox::question(m_memo->window(), m_memo->window()->windowTitle(),
                                 QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(Database& db, HttpClient& http,
                                                                     Clock& clock,
                                                                     const Settings& settings,
                                                                     QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName("TF_IntegracaoMonitoramentoViagens");
    setWindowTitle(QString::fromUtf8("Integração Monitoramento de Viagens"));

    m_header = new QGroupBox(this);
    m_header->setObjectName("pnlRomaneio");
    auto* headerLayout = new QHBoxLayout(m_header);
    // Adds a caption and an empty value label to the header; the value stays blank until FormShow
    // fills it.
    const auto field = [&](const char* caption, const char* name) {
        headerLayout->addWidget(new QLabel(QString::fromUtf8(caption), m_header));
        auto* value = new QLabel(m_header);
        value->setObjectName(name);
        headerLayout->addWidget(value);
        return value;
    };
    m_romaneio = field("Romaneio:", "lblRomaneio");
    m_transportador = field("Transportador:", "lblTransportador");
    m_placa = field("Placa:", "lblPlaca");
    headerLayout->addStretch();

    m_operations = new QGroupBox(QString::fromUtf8("Operações"), this);
    m_operations->setObjectName("pnlOperacoes");
    // Installs itself as the box's layout, which operationButton needs before the first button is
    // made.
    new QHBoxLayout(m_operations);
    connect(operationButton(m_operations, "btnEnvia", "Envia"), &QPushButton::clicked, this,
            [this] { btnEnviaClick(); });
    connect(operationButton(m_operations, "btnResolve", "Resolve"), &QPushButton::clicked, this,
            [this] { btnResolveClick(); });
    connect(operationButton(m_operations, "btnCancela", "Cancela"), &QPushButton::clicked, this,
            [this] { btnCancelaClick(); });
    // Started by their callers directly, never by the user.
    operationButton(m_operations, "btnEnviaCarga", "Envia Carga")->hide();
    operationButton(m_operations, "btnEnviaPedidos", "Envia Pedidos")->hide();
    operationButton(m_operations, "btnProcessaRetorno", "Processa Retorno")->hide();
    // The cast is needed because layout() returns a plain QLayout, which has no addStretch.
    static_cast<QHBoxLayout*>(m_operations->layout())->addStretch();

    auto* progress = new QGroupBox(QString::fromUtf8(" Progresso "), this);
    auto* progressLayout = new QVBoxLayout(progress);
    m_memo = new QTextEdit(progress);
    m_memo->setObjectName("memoRetorno");
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progressLayout->addWidget(m_memo);

    auto* integracoes = new QPushButton(QString::fromUtf8("Integrações"), this);
    integracoes->setObjectName("btnIntegracoes");
    // The company is read at the click, so a code set after construction counts. The captured
    // references name the caller's objects, which must outlive this window.
    connect(integracoes, &QPushButton::clicked, this, [this, &db, &http, &clock, &settings] {
        TF_Integracoes window(db, http, clock, settings, m_form->vCodigoEmpresa, this);
        window.showModal();
    });
    auto* footer = new QHBoxLayout();
    footer->addStretch();
    footer->addWidget(integracoes);

    body()->addWidget(m_header);
    body()->addWidget(m_operations);
    // The stretch of 1 gives the log pane the extra height when the window grows.
    body()->addWidget(progress, 1);
    body()->addLayout(footer);
    resize(760, 520);

    // Each object uses those made before it: the thread log needs the runner and the pane's log,
    // the form needs the thread log and the runner's Ui.
    m_memoLog = std::make_unique<MemoLog>(m_memo);
    m_runner = std::make_unique<BackgroundRunner>(this);
    m_log = std::make_unique<WindowThreadLog>(*m_runner, *m_memoLog);
    Ui& runUi = m_runner->ui();
    m_form = std::make_unique<MonitoringForm>(MonitoringServices{
        db, http, clock, settings, *m_log, [&runUi] { return runUi.cancelRequested(); },
        [&runUi](int done, int total) {
            // The maximum goes first so that the position is set against the current total: for 3
            // of 10, maximum 10, then position 3.
            runUi.progressMaximum(total);
            runUi.progressPosition(done);
        }});
}

// Members go in reverse order of declaration: form, thread log, runner, pane log. The child
// widgets go later, in the base class, so the pane outlives its log.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

// The outcome is written inside the run and read after it, so this relies on run() returning only
// once the operation has ended.
PressOutcome TF_IntegracaoMonitoramentoViagens::press(Operation operation) {
    PressOutcome outcome = PressOutcome::Done;
    m_runner->run(fmt::format("{}: em andamento...", actionButtonText(operation)),
                  [&](Ui&) { outcome = m_form->press(operation); });
    if (outcome == PressOutcome::Cancelled && !m_cancelShown) {
        // Set before the box opens, because the box runs its own event loop. If a caller walks
        // five records and the second is stopped, the later ones that return Cancelled show no
        // further box.
        m_cancelShown = true;
        QMessageBox::information(this, windowTitle(),
                                 QString::fromStdString(m_form->cancelledMessage()));
    }
    return outcome;
}

// press() leaves the cancel flag and the box's mark as they are, so both are reset here first;
// otherwise the last stop would carry over into the new run.
PressOutcome TF_IntegracaoMonitoramentoViagens::pressAnew(Operation operation) {
    m_runner->cancelFlag().clear();
    m_cancelShown = false;
    return press(operation);
}

// Changes visibility only: press() works the same in both modes, and false brings both panels
// back.
void TF_IntegracaoMonitoramentoViagens::setBatchMode(bool batch) {
    m_header->setVisible(!batch);
    m_operations->setVisible(!batch);
}

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    // Must come first, as the header texts below are taken from what the form has just read.
    m_form->FormShow();
    m_romaneio->setText(QString::fromStdString(m_form->headerRomaneio()));
    m_transportador->setText(QString::fromStdString(m_form->headerTransportador()));
    m_placa->setText(QString::fromStdString(m_form->headerPlaca()));
}

} // namespace zenta::monitoring
