#include "host/gui/base_forms.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zenta {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window) {}

void TF_Global_Form5::showModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TF_Global_Form5::closed, &loop, &QEventLoop::quit);
    show();
    if (isVisible())
        loop.exec();
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TF_Global_Form5::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QFrame(this);
    m_toolBar->setObjectName("pnlToolBar");
    m_toolBar->setFrameShape(QFrame::StyledPanel);
    m_toolBarLayout = new QHBoxLayout(m_toolBar);
    m_sair = new QPushButton(tr("&Sair"), m_toolBar);
    m_sair->setObjectName("B_Sair");
    m_sair->setToolTip(QStringLiteral("Sair"));
    m_toolBarLayout->addWidget(m_sair);
    m_toolBarLayout->addStretch(1);
    outer->addWidget(m_toolBar);
    m_body = new QVBoxLayout();
    outer->addLayout(m_body, 1);
    connect(m_sair, &QPushButton::clicked, this, &QWidget::close);
}

QPushButton* TF_Single_Form5::addToolButton(const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, m_toolBar);
    button->setToolTip(hint);
    m_toolBarLayout->insertWidget(m_toolBarLayout->count() - 1, button);
    return button;
}

} // namespace zenta
