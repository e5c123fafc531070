#pragma once
// Presses a button whose action opens modal windows and plays the user at them: a file dialog
// gets the file to open, a question its answer, another box is acknowledged, and each other
// window is handed to the caller and then closed.

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QWidget;

namespace zenta::hostdriver {

class ModalDriver {
public:
    // Called with each window that is not a file dialog or a message box; returns true when
    // done with it (the driver then closes it), false to be called again a moment later.
    using WindowHandler = std::function<bool(QWidget&)>;

    // `root` is the window the button is on, never driven even when it is modal itself.
    explicit ModalDriver(QWidget* root);

    void setFileToOpen(const QString& file) { m_fileToOpen = file; }
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    void setWindowHandler(WindowHandler handler) { m_handler = std::move(handler); }

    // Clicks the button and returns when its action has ended. A window still in front after
    // the patience below is closed as the user would, so that the action always ends.
    void press(QAbstractButton& button);

    // The text of every message box answered, in order.
    const QStringList& boxes() const { return m_boxes; }
    // The object names of the windows handed to the handler, in order.
    const QStringList& windows() const { return m_windows; }

private:
    void poll();
    void act(QPointer<QWidget> window);

    QWidget* m_root;
    QString m_fileToOpen;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    WindowHandler m_handler;
    QTimer m_timer;
    // The windows with an action queued or running: an action can wait in a modal loop of its
    // own (a file dialog's warning over it), and the window it acts on is then left alone.
    QList<QPointer<QWidget>> m_acting;
    QPointer<QWidget> m_front;
    int m_frontTicks = 0;
    QStringList m_boxes;
    QStringList m_windows;
};

} // namespace zenta::hostdriver
