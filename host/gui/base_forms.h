#pragma once
// Base of the plug-in's working windows: a white tool-bar panel, "&Sair", Esc closes, Enter
// moves on, and a modal show that waits until the window is closed.

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace zenta {

class TF_Global_Form5 : public QWidget {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QToolBar* ToolBar1() const { return m_toolBar; }
    // The form's working area under the tool bar.
    QVBoxLayout* body() const { return m_body; }

    // Shows the window modally and returns when it is closed.
    void showModal();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* m_toolBarPanel;
    QToolBar* m_toolBar;
    QVBoxLayout* m_body;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QPushButton* B_Sair() const { return m_sair; }
    // Adds a tool-bar button after the ones already there.
    QPushButton* addToolButton(const QString& caption, const QString& hint);
    // The tool bar lays its buttons out by their actions and shows every button whose action
    // is visible: a button is hidden through its action, never by itself.
    void setToolButtonVisible(QPushButton* button, bool visible);
    bool toolButtonVisible(const QPushButton* button) const;

    void B_SairClick();

    // The working form shown last, and whether any working form was created; kept for the
    // host, read by nobody in the plug-in.
    static QString lastFormName();
    static int formCreatedFlag();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    // Enter in a working form: next control, next column of a grid, line break in a memo.
    bool FormKeyPress(QWidget* focused);

    QPushButton* m_sair;
};

} // namespace zenta
