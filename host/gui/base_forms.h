#pragma once
// Base of the plug-in's working windows: a tool bar with "&Sair", Esc closes, and a modal show
// that waits until the window is closed.

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace zenta {

class TF_Global_Form5 : public QWidget {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Shows the window modally and returns when it is closed.
    void showModal();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

signals:
    void closed();
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QFrame* toolBar() const { return m_toolBar; }
    QHBoxLayout* toolBarLayout() const { return m_toolBarLayout; }
    QVBoxLayout* body() const { return m_body; }
    QPushButton* B_Sair() const { return m_sair; }
    // Adds a tool-bar button after the ones already there.
    QPushButton* addToolButton(const QString& caption, const QString& hint);

private:
    QFrame* m_toolBar;
    QHBoxLayout* m_toolBarLayout;
    QVBoxLayout* m_body;
    QPushButton* m_sair;
};

} // namespace zenta
