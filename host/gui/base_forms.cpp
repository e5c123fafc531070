/*
 * Builds the plug-in's windows in two layers: a top-level window with a tool-bar panel above a
 * free body layout, and a working form that adds the exit button and the Esc and Enter handling. A
 * close that is accepted emits closed, which ends the wait in showModal. Enter is caught by an
 * event filter on the whole application, which each working form narrows to its own controls. The
 * name of the form shown last and a created flag are shared by all working forms.
 */
#include "host/gui/base_forms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace zenta {

namespace {
QString g_lastFormName;
int g_formCreated = 0;
} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_toolBarPanel = new QFrame(this);
    m_toolBarPanel->setObjectName("pnlToolBar");
    m_toolBarPanel->setFixedHeight(37);
    m_toolBarPanel->setAutoFillBackground(true);
    QPalette white = m_toolBarPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_toolBarPanel->setPalette(white);
    auto* panelLayout = new QHBoxLayout(m_toolBarPanel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(m_toolBarPanel);
    m_toolBar->setObjectName("ToolBar1");
    panelLayout->addWidget(m_toolBar);
    panelLayout->addStretch(1);
    outer->addWidget(m_toolBarPanel);
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(m_body, 1);
}

void TF_Global_Form5::showModal() {
    // Modality has to be set before the window is shown; on a visible window it has no effect.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TF_Global_Form5::closed, &loop, &QEventLoop::quit);
    show();
    // If the window was closed while being shown, closed has already fired, and a loop started now
    // would wait with nothing left to end it.
    if (isVisible())
        loop.exec();
}

void TF_Global_Form5::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the window up, so showModal must keep waiting.
    if (event->isAccepted())
        emit closed();
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    m_sair = new QPushButton(QStringLiteral("&Sair"), ToolBar1());
    m_sair->setObjectName("B_Sair");
    m_sair->setToolTip(QStringLiteral("Fechar a tela"));
    m_sair->setFlat(true);
    ToolBar1()->addWidget(m_sair);
    connect(m_sair, &QPushButton::clicked, this, [this] { B_SairClick(); });

    auto* sair1 = new QAction(QStringLiteral("&Sair"), this);
    sair1->setObjectName("Sair1");
    sair1->setShortcut(Qt::Key_Escape);
    sair1->setShortcutContext(Qt::WindowShortcut);
    connect(sair1, &QAction::triggered, this, [this] {
        // Esc belongs to the window in front: a modal window over this one keeps it.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this)
            return;
        B_SairClick();
    });
    // The shortcut works only once the action belongs to the form; the context-menu policy below
    // also offers it on a right click.
    addAction(sair1);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Keyboard preview: the form sees every key of its controls first.
    qApp->installEventFilter(this);
    // Runs in the base constructor, so pending events are processed before a derived class has
    // built its own members.
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() { FormDestroy(); }

QPushButton* TF_Single_Form5::addToolButton(const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, ToolBar1());
    button->setToolTip(hint);
    button->setFlat(true);
    ToolBar1()->addWidget(button);
    return button;
}

void TF_Single_Form5::setToolButtonVisible(QPushButton* button, bool visible) {
    // A button that is not on the bar matches no action, and nothing changes.
    for (QAction* action : ToolBar1()->actions())
        if (ToolBar1()->widgetForAction(action) == button)
            action->setVisible(visible);
}

bool TF_Single_Form5::toolButtonVisible(const QPushButton* button) const {
    for (QAction* action : ToolBar1()->actions())
        if (ToolBar1()->widgetForAction(action) == button)
            return action->isVisible();
    return false;
}

void TF_Single_Form5::B_SairClick() { close(); }

QString TF_Single_Form5::lastFormName() { return g_lastFormName; }
int TF_Single_Form5::formCreatedFlag() { return g_formCreated; }

void TF_Single_Form5::FormCreate() {
    QApplication::processEvents();
    g_formCreated = 1;
}

// The name is read at each show because derived constructors set it after this base is built.
void TF_Single_Form5::FormShow() { g_lastFormName = objectName(); }

void TF_Single_Form5::FormDestroy() { g_lastFormName.clear(); }

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    FormShow();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the keys of every window in the program. isAncestorOf holds only within one
    // window, so a dialog owned by this form keeps its own Enter.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    return FormKeyPress(widget);
}

bool TF_Single_Form5::FormKeyPress(QWidget* focused) {
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return false;
    // Focus can sit inside a grid, on a cell editor for example, so the parents are searched up to
    // the form.
    for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<QAbstractItemView*>(w)) {
            const QModelIndex current = grid->currentIndex();
            const int columns = grid->model() ? grid->model()->columnCount(current.parent()) : 0;
            // Stays on the row and wraps: with six columns, column 5 goes to (5 + 1) % 6 = 0.
            // Without a current cell nothing moves, but Enter is still consumed.
            if (current.isValid() && columns > 0)
                grid->setCurrentIndex(current.siblingAtColumn((current.column() + 1) % columns));
            return true;
        }
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return false;
    }
    focusNextChild();
    return true;
}

} // namespace zenta
