#include "tools/zenta-host/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

namespace zenta::hostdriver {

namespace {
constexpr int kPollMs = 50;
// A window the handler keeps waiting on (answers still coming) is closed after this long in
// front, slow machines and valgrind included.
constexpr int kPatienceTicks = 30'000 / kPollMs;

// The window may have gone while the action ran.
void closeIfShown(const QPointer<QWidget>& window) {
    QWidget* shown = window.data();
    if (shown && shown->isVisible())
        shown->close();
}

// Typed into the name box, as the user does: selectFile leaves the box alone while it has the
// focus, which it has in a dialog on screen, and the dialog then accepts nothing.
void typeFileName(QFileDialog& dialog, const QString& file) {
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
        name->setText(file);
    else
        dialog.selectFile(file);
}
} // namespace

ModalDriver::ModalDriver(QWidget* root) : m_root(root) {
    m_timer.setInterval(kPollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
}

void ModalDriver::press(QAbstractButton& button) {
    m_timer.start();
    button.click();
    m_timer.stop();
    QApplication::processEvents();
}

// Runs from the timer and never waits: whatever a window needs is queued to the event loop, so
// that a modal loop the action opens (a box over a file dialog, a question after an import)
// still sees the timer fire and is driven in turn.
void ModalDriver::poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || window == m_root)
        return;
    if (window != m_front) {
        m_front = window;
        m_frontTicks = 0;
    }
    if (++m_frontTicks > kPatienceTicks) {
        m_frontTicks = 0;
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (m_acting.contains(window))
        return;
    m_acting.append(window);
    QMetaObject::invokeMethod(
        window, [this, target = QPointer<QWidget>(window)] { act(target); }, Qt::QueuedConnection);
}

void ModalDriver::act(QPointer<QWidget> window) {
    if (QWidget* shown = window.data(); shown && shown->isVisible()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(shown)) {
            // Accepted once; a dialog still open after that (the file is not there) is
            // cancelled rather than asked again.
            if (!m_fileToOpen.isEmpty()) {
                typeFileName(*dialog, QFileInfo(m_fileToOpen).absoluteFilePath());
                // Public as QDialog's; still the file dialog's own, which checks the file.
                static_cast<QDialog*>(dialog)->accept();
            }
            closeIfShown(window);
        } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            m_boxes << box->text();
            if (QAbstractButton* answer = box->button(m_answer))
                answer->click();
            else
                box->accept();
        } else if (!m_handler || m_handler(*shown)) {
            m_windows << shown->objectName();
            closeIfShown(window);
        }
    }
    m_acting.removeAll(window);
    m_acting.removeAll(nullptr);
}

} // namespace zenta::hostdriver
