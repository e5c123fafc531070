#pragma once
// The error form: the one place where errors no window handled are shown, with the host's
// sentence for the user and the technical text kept for support.

#include "host/core/database.h"
#include "host/core/error_translation.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zenta {

class TF_Erro : public QDialog, public ErrorDisplay {
    Q_OBJECT
public:
    explicit TF_Erro(Database& db, QWidget* parent = nullptr);

    // The application-wide handler of errors.
    void Translate(const std::exception& error);

    void showMessage(const std::string& userText, const std::string& technicalText) override;
    void showAccountingInconsistencies(const RowSet& inconsistencies) override;

    void copyTechnicalInformation();
    // The clipboard text of copyTechnicalInformation.
    QString technicalReport() const;

    QString sMensagemTecnica;
    QPlainTextEdit* memo() const { return m_memo; }

private:
    Database& m_db;
    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
};

} // namespace zenta
