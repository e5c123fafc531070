#pragma once
// Qt helpers of the window tests. Header-only, so that the support library stays free of Qt.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zenta::test {

// The test program's QApplication, made on first use.
inline QApplication& ensureApplication() {
    static int argc = 1;
    static char name[] = "zenta_gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv); // lives with the process
    return *static_cast<QApplication*>(QApplication::instance());
}

// The child control `name` of a window; a missing one fails the test with its name.
template <class T> T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (!found)
        throw std::runtime_error(std::string("controle ausente: ") + name);
    return found;
}

namespace detail {
struct WindowWait {
    std::function<QWidget*()> find;
    std::function<void(QWidget&)> read;
    std::chrono::steady_clock::time_point deadline;
};

inline void pollWindow(const std::shared_ptr<WindowWait>& wait) {
    if (QWidget* window = wait->find()) {
        wait->read(*window);
        if (window->isVisible())
            window->close();
        return;
    }
    if (std::chrono::steady_clock::now() >= wait->deadline) {
        ADD_FAILURE() << "the expected window did not show in time";
        return;
    }
    QTimer::singleShot(10, [wait] { pollWindow(wait); });
}
} // namespace detail

// Once the event loop of a modal window runs: waits until `find` returns the window, lets
// `read` note what it shows and closes it (unless `read` did). Polls until `within` has passed,
// then fails the test instead of re-arming for ever.
inline void closeWhenShown(
    std::function<QWidget*()> find, std::function<void(QWidget&)> read = [](QWidget&) {},
    std::chrono::milliseconds within = std::chrono::seconds(20)) {
    auto wait = std::make_shared<detail::WindowWait>(detail::WindowWait{
        std::move(find), std::move(read), std::chrono::steady_clock::now() + within});
    QTimer::singleShot(0, [wait] { detail::pollWindow(wait); });
}

// The visible top-level window of class T that `ready` accepts, or null.
template <class T> T* shownWindow(const std::function<bool(T&)>& ready) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget);
            window && window->isVisible() && ready(*window))
            return window;
    return nullptr;
}

// closeWhenShown for the first visible top-level window of class T that `ready` accepts.
template <class T>
void closeShown(
    std::function<void(T&)> read, std::function<bool(T&)> ready = [](T&) { return true; },
    std::chrono::milliseconds within = std::chrono::seconds(20)) {
    closeWhenShown([ready]() -> QWidget* { return shownWindow<T>(ready); },
                   [read](QWidget& window) { read(static_cast<T&>(window)); }, within);
}

// Every showing of a window of class T while this object lives, in order: "modal" or
// "not modal" as the window was when it showed.
template <class T> class Showings : public QObject {
public:
    Showings() { ensureApplication().installEventFilter(this); }
    const std::vector<std::string>& list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<T*>(watched))
                m_list.push_back(window->windowModality() == Qt::NonModal ? "not modal" : "modal");
        return false;
    }

private:
    std::vector<std::string> m_list;
};

} // namespace zenta::test
