/*
 * Builds a frameless modal dialog that shows an error's user text and keeps its technical text
 * aside for the clipboard. Translate hands the exception's text to translateError together with
 * this form as the display. Through that interface the form offers showMessage, which fills the
 * memo and runs the dialog, and showAccountingInconsistencies, which opens a separate list
 * instead. The technical text stays in the form after showMessage stores it, so the memo's context
 * menu can copy it while the dialog is open.
 */
#include "host/gui/error_form.h"

#include "host/gui/accounting_inconsistencies.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zenta {

TF_Erro::TF_Erro(Database& db, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_db(db) {
    setObjectName("F_Erro");
    setWindowTitle(QStringLiteral("Mensagem"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(460, 220);

    // Without a window frame the form needs an edge of its own, or it floats unseen over a
    // white list.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* border = new QFrame(this);
    border->setObjectName("pnlBorda");
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(2);
    QPalette edge = border->palette();
    // A plain frame draws its line with the WindowText role, so this colours the outline.
    edge.setColor(QPalette::WindowText, QColor(0x0A, 0x24, 0x6A));
    border->setPalette(edge);
    outer->addWidget(border);
    auto* layout = new QVBoxLayout(border);
    m_memo = new QPlainTextEdit(border);
    m_memo->setObjectName("Memo1");
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    QPalette navy = m_memo->palette();
    navy.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    navy.setColor(QPalette::Base, Qt::white);
    m_memo->setPalette(navy);
    QFont memoFont = m_memo->font();
    memoFont.setBold(true);
    m_memo->setFont(memoFont);
    layout->addWidget(m_memo, 1);

    m_ok = new QPushButton(QStringLiteral("&OK"), border);
    m_ok->setObjectName("SpeedButton1");
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(96);
    m_ok->setStyleSheet(QStringLiteral(
        "QPushButton { font-weight: bold; padding: 4px 16px; border: 1px solid #0A246A;"
        " border-radius: 3px; background: #E8ECF5; }"
        "QPushButton:hover { background: #D0D9EE; }"
        "QPushButton:pressed { background: #B8C6E6; }"));
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });

    auto* copy = new QAction(QStringLiteral("Copiar informações técnicas"), m_memo);
    copy->setObjectName("Copiarinformaestcnicas1");
    connect(copy, &QAction::triggered, this, [this] { copyTechnicalInformation(); });
    auto* close = new QAction(QStringLiteral("Fechar"), m_memo);
    close->setObjectName("Fechar1");
    // The shortcut acts while the memo holds the focus; elsewhere in the dialog Return reaches the
    // default button.
    close->setShortcut(Qt::Key_Return);
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QAction::triggered, this, [this] { accept(); });
    m_memo->addAction(copy);
    m_memo->addAction(close);
    // Replaces the text editor's standard menu with the two actions above, in the order they were
    // added.
    m_memo->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TF_Erro::Translate(const std::exception& error) { translateError(m_db, error.what(), *this); }

// exec blocks until the dialog closes, so the texts, the position and the focus are all set before
// it.
void TF_Erro::showMessage(const std::string& userText, const std::string& technicalText) {
    sMensagemTecnica = QString::fromStdString(technicalText);
    m_memo->setPlainText(QString::fromStdString(userText));
    // rect().center() is the offset from the form's corner to its middle. At 460 by 220 that is
    // (229, 109), so a screen centre of (959, 519) puts the corner at (730, 410).
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_ok->setFocus();
    exec();
}

void TF_Erro::showAccountingInconsistencies(const RowSet& inconsistencies) {
    TF_ProcessarContabilizacaoInconsistencia list(m_db, inconsistencies);
    list.showModal();
}

// The displayed part is read back from the memo; before the first showMessage both headings stand
// over empty text.
QString TF_Erro::technicalReport() const {
    return QStringLiteral("****** Mensagem Exibida ******\n") + m_memo->toPlainText() +
           QStringLiteral("\n\n****** Mensagem Técnica ******\n") + sMensagemTecnica;
}

void TF_Erro::copyTechnicalInformation() { QApplication::clipboard()->setText(technicalReport()); }

} // namespace zenta
