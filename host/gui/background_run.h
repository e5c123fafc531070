#pragma once
// Long operations off the window's thread. The operation (free of Qt) runs on a worker thread
// while the window keeps its event loop: it repaints, its log pane takes lines as they come, and
// a modal panel shows the operation's caption, "registro n de m" and "Cancelar". Whatever the
// operation asks of the person (a message, a question, a file) is carried to the window's thread
// and the answer back. The host's connection is used by one thread at a time: while the worker
// runs, the panel keeps every window of the program from taking input, so nothing on the
// window's thread reaches the database.

#include "host/core/ui.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zenta {

// The modal panel of a background run.
class RunPanel : public QDialog {
    Q_OBJECT
public:
    explicit RunPanel(QWidget* parent);

    void start(const std::string& caption);
    void setCaption(const std::string& caption);
    void setMaximum(int maximum);
    void setPosition(int position);
    // "Cancelar" pressed (or Esc, or the title bar's close): the flag is set, the panel stays
    // until the operation reaches its next safe point.
    void requestCancel();
    CancelFlag& cancelFlag() { return m_cancel; }

protected:
    void reject() override { requestCancel(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void showCount();

    QLabel* m_caption;
    QProgressBar* m_bar;
    QLabel* m_count;
    QPushButton* m_cancelButton;
    CancelFlag m_cancel;
    int m_maximum = 0;
    int m_position = 0;
};

// "registro n de m"
std::string recordCount(int position, int maximum);

class BackgroundRunner {
public:
    // `window`: what the panel and the messages belong to. `ui`: the window's own Ui on its
    // thread (messages, questions, files and the window's progress panel); none: message boxes
    // on `window`.
    explicit BackgroundRunner(QWidget* window, Ui* ui = nullptr);
    ~BackgroundRunner();
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    // Runs `operation` on a worker thread and returns once it has ended, the window's events
    // running meanwhile; what the operation threw is thrown here. The Ui it is handed carries
    // every call to the window's thread, moves the panel and answers cancelRequested from
    // "Cancelar". Called during a run (from the operation), it runs the operation in place.
    void run(const std::string& caption, const std::function<void(Ui&)>& operation);

    // The Ui the operation works through; on the window's thread outside a run it is the
    // window's Ui itself.
    Ui& ui();
    // Runs `call` on the window's thread and waits for it; in place when already there.
    void onWindowThread(const std::function<void()>& call);
    // The flag "Cancelar" sets. It stays set after a run, so that a caller walking records
    // stops too; whoever starts a new run at the person's request clears it.
    CancelFlag& cancelFlag();
    bool running() const { return m_running.load(); }
    RunPanel& panel() { return *m_panel; }

private:
    class WorkerUi;

    QWidget* m_window;
    std::unique_ptr<Ui> m_ownUi;
    Ui* m_ui;
    // A child of the window, so that it goes with it; a runner that ends before its window
    // (one made for one click) takes it along.
    QPointer<RunPanel> m_panel;
    std::unique_ptr<WorkerUi> m_workerUi;
    std::atomic<bool> m_running{false};
};

} // namespace zenta
