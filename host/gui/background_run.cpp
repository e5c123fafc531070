/*
 * Runs a long operation on a worker thread while the window's event loop goes on, with progress
 * and a cancel button in a modal panel. run starts the panel, the worker and a local event loop;
 * the operation talks to a WorkerUi, which blocks for questions and posts progress without
 * waiting. The panel is also the receiver that brings calls to the window's thread. Its cancel
 * flag only asks: the operation has to test it and return, and the last thing the worker posts
 * ends the loop.
 */
#include "host/gui/background_run.h"

#include "host/gui/qt_ui.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <fmt/format.h>
#include <stdexcept>
#include <thread>

namespace zenta {

namespace {

bool onThreadOf(const QObject* object) { return QThread::currentThread() == object->thread(); }

} // namespace

std::string recordCount(int position, int maximum) {
    return fmt::format("registro {} de {}", position, maximum);
}

RunPanel::RunPanel(QWidget* parent) : QDialog(parent) {
    setObjectName("pnlExecucao");
    setWindowTitle(parent ? parent->windowTitle() : QString());
    // The person may not start anything else while the worker holds the host's connection.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName("lblOperacao");
    m_caption->setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("pbExecucao");
    m_bar->setTextVisible(false);
    m_count = new QLabel(this);
    m_count->setObjectName("lblRegistro");
    m_cancelButton = new QPushButton("Cancelar", this);
    m_cancelButton->setObjectName("btnCancelar");
    // Keeps Enter from pressing this button as a dialog's automatic default would.
    m_cancelButton->setAutoDefault(false);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_count);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { requestCancel(); });
}

void RunPanel::start(const std::string& caption) {
    m_maximum = 0;
    m_position = 0;
    m_caption->setText(QString::fromStdString(caption));
    m_cancelButton->setEnabled(true);
    m_cancelButton->setText("Cancelar");
    showCount();
    show();
    raise();
}

void RunPanel::setCaption(const std::string& caption) {
    // Once a cancel is requested, the notice set by requestCancel must stay, so later captions
    // from the worker are dropped.
    if (!m_cancel.requested())
        m_caption->setText(QString::fromStdString(caption));
}

void RunPanel::setMaximum(int maximum) {
    m_maximum = maximum;
    showCount();
}

void RunPanel::setPosition(int position) {
    m_position = position;
    showCount();
}

void RunPanel::showCount() {
    // No count yet: the bar only says the operation is alive.
    m_bar->setRange(0, m_maximum > 0 ? m_maximum : 0);
    // QProgressBar ignores a value outside its range, so position 12 with a maximum of 10 is
    // clamped to 10 here; the label still reads "registro 12 de 10".
    if (m_maximum > 0)
        m_bar->setValue(std::min(m_position, m_maximum));
    m_count->setText(m_maximum > 0 ? QString::fromStdString(recordCount(m_position, m_maximum))
                                   : QString());
}

void RunPanel::requestCancel() {
    // A hidden panel has no operation to stop, and a second request would only repeat the notice.
    if (!isVisible() || m_cancel.requested())
        return;
    m_cancel.request();
    m_cancelButton->setEnabled(false);
    m_caption->setText(QString::fromUtf8(
        "Cancelando: a operação para assim que terminar o registro em andamento..."));
}

void RunPanel::closeEvent(QCloseEvent* event) {
    // Only the end of the operation closes the panel.
    event->ignore();
    requestCancel();
}

// The Ui of the operation on the worker: questions wait for the window's answer, progress is
// posted without waiting (the panel shows the last position), and the cancel flag is the
// panel's.
class BackgroundRunner::WorkerUi : public Ui {
public:
    explicit WorkerUi(BackgroundRunner& runner) : m_runner(runner) {}

    void message(MessageKind kind, const std::string& text, const std::string& title) override {
        // References may be captured because onWindowThread returns only after the call has run.
        m_runner.onWindowThread([&] { m_runner.m_ui->message(kind, text, title); });
    }
    bool confirm(const std::string& text, const std::string& title) override {
        bool yes = false;
        m_runner.onWindowThread([&] { yes = m_runner.m_ui->confirm(text, title); });
        return yes;
    }
    std::optional<std::filesystem::path> chooseFileToOpen(const FileDialogRequest& r) override {
        std::optional<std::filesystem::path> chosen;
        m_runner.onWindowThread([&] { chosen = m_runner.m_ui->chooseFileToOpen(r); });
        return chosen;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const FileDialogRequest& r) override {
        std::optional<std::filesystem::path> chosen;
        m_runner.onWindowThread([&] { chosen = m_runner.m_ui->chooseFileToSave(r); });
        return chosen;
    }
    void progressShow() override {
        post([this] { m_runner.m_ui->progressShow(); });
    }
    void progressCaption(const std::string& caption) override {
        // The caption is copied: the worker goes on, and its string may be gone before the queued
        // call runs.
        post([this, caption] {
            m_runner.m_panel->setCaption(caption);
            m_runner.m_ui->progressCaption(caption);
        });
    }
    void progressMaximum(int maximum) override {
        post([this, maximum] {
            m_runner.m_panel->setMaximum(maximum);
            m_runner.m_ui->progressMaximum(maximum);
        });
    }
    void progressPosition(int position) override {
        // Stored before the flag is tested, so an update already waiting reads this newer value
        // when it runs. With positions 5, 6 and 7 reported before the window gets to its queue,
        // one call shows 7.
        m_position.store(position);
        // One update waiting at a time: a fast operation does not flood the window's queue.
        if (m_positionPosted.exchange(true) && !onThreadOf(m_runner.m_panel))
            return;
        post([this] {
            // The flag is cleared before the position is read. In the other order, a position
            // stored between the two would find the flag still set, post nothing and not be shown.
            m_positionPosted.store(false);
            const int latest = m_position.load();
            m_runner.m_panel->setPosition(latest);
            m_runner.m_ui->progressPosition(latest);
        });
    }
    void progressHide() override {
        post([this] { m_runner.m_ui->progressHide(); });
    }
    void processEvents() override {
        // The window's own loop runs beside a worker; on the window's thread the window's Ui
        // lets it run.
        if (onThreadOf(m_runner.m_panel))
            m_runner.m_ui->processEvents();
    }
    bool cancelRequested() override {
        // Either the panel's flag or the window's Ui can stop the operation. Both are asked on the
        // calling thread, so a Ui given to the runner has to be able to answer from the worker.
        return m_runner.cancelFlag().requested() || m_runner.m_ui->cancelRequested();
    }

private:
    template <class F> void post(F call) {
        if (onThreadOf(m_runner.m_panel))
            call();
        else
            QMetaObject::invokeMethod(m_runner.m_panel, std::move(call), Qt::QueuedConnection);
    }

    BackgroundRunner& m_runner;
    std::atomic<int> m_position{0};
    std::atomic<bool> m_positionPosted{false};
};

BackgroundRunner::BackgroundRunner(QWidget* window, Ui* ui)
    : m_window(window), m_ownUi(ui ? nullptr : std::make_unique<QtUi>(window)),
      m_ui(ui ? ui : m_ownUi.get()), m_panel(new RunPanel(window)),
      m_workerUi(std::make_unique<WorkerUi>(*this)) {}

// The QPointer is null when the window has already deleted its child panel, and deleting null does
// nothing.
BackgroundRunner::~BackgroundRunner() { delete m_panel.data(); }

Ui& BackgroundRunner::ui() { return *m_workerUi; }

CancelFlag& BackgroundRunner::cancelFlag() { return m_panel->cancelFlag(); }

void BackgroundRunner::onWindowThread(const std::function<void()>& call) {
    // A blocking queued call to the current thread would deadlock.
    if (onThreadOf(m_panel)) {
        call();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_panel,
        [&] {
            // An exception must not escape into Qt's event loop, so it is carried back and thrown
            // again on the calling thread.
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundRunner::run(const std::string& caption, const std::function<void(Ui&)>& operation) {
    if (m_running.load()) {
        // An operation that starts another part of itself: it already has the worker.
        if (!onThreadOf(m_panel)) {
            // Runs on the worker itself: the new caption is not used, and exceptions go straight
            // to the outer operation.
            operation(*m_workerUi);
            return;
        }
        throw std::logic_error("uma operação já está em andamento nesta janela");
    }
    m_running.store(true);
    m_panel->start(caption);

    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            operation(*m_workerUi);
        } catch (...) {
            failure = std::current_exception();
        }
        // Delivered after everything the operation posted before it.
        QMetaObject::invokeMethod(
            m_panel, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // A worker that ends before this point loses nothing: its quit is queued and waits until the
    // loop runs.
    loop.exec();
    // Joined before failure is read, so the worker has finished writing it.
    worker.join();
    m_panel->hide();
    // Cleared before the rethrow, so the runner can be used again after a failed operation.
    m_running.store(false);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zenta
