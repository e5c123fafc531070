#pragma once
// Qt helpers of the window tests. Header-only, so that the support library stays free of Qt.

#include <QApplication>
#include <QObject>
#include <stdexcept>
#include <string>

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

} // namespace zenta::test
