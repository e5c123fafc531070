/*
 * Carries out the Ui calls with Qt's modal message boxes and file dialogs, and forwards progress
 * calls to an optional panel. Requests are first turned into Qt's forms: UTF-8 strings, a filter
 * list and a starting path. A cancelled file dialog comes back as nullopt.
 */
#include "host/gui/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace zenta {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString filterText(const FileDialogRequest& request) {
    QStringList filters;
    for (const auto& f : request.filters) {
        // The caption already names the pattern; Qt reads the pattern from the parentheses.
        QString caption = q(f.caption);
        // A caption "Planilha" with the pattern "*.xls" becomes "Planilha (*.xls)". Qt expects the
        // finished filters separated by two semicolons.
        if (!caption.contains('('))
            caption += " (" + q(f.pattern) + ")";
        filters << caption;
    }
    return filters.join(";;");
}

QString initialPath(const FileDialogRequest& request) {
    std::filesystem::path path = request.initialDirectory;
    // Without a file name the dialog starts in the directory itself; an absolute file name
    // replaces the directory, as the path operator defines.
    if (!request.fileName.empty())
        path /= request.fileName;
    return QString::fromStdString(path.string());
}

} // namespace

void QtUi::message(MessageKind kind, const std::string& text, const std::string& title) {
    const QString caption = title.empty() ? QApplication::applicationDisplayName() : q(title);
    switch (kind) {
    case MessageKind::Warning:
        QMessageBox::warning(m_parent, caption, q(text));
        break;
    case MessageKind::Error:
        QMessageBox::critical(m_parent, caption, q(text));
        break;
    // Both kinds get a box with just an OK button, since message returns no answer; a question
    // goes through confirm.
    case MessageKind::Confirmation:
    case MessageKind::Information:
        QMessageBox::information(m_parent, caption, q(text));
        break;
    }
}

bool QtUi::confirm(const std::string& text, const std::string& title) {
    const QString caption = title.empty() ? QApplication::applicationDisplayName() : q(title);
    // Dismissing the box with Escape counts as No, so it gives false.
    return QMessageBox::question(m_parent, caption, q(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtUi::chooseFileToOpen(const FileDialogRequest& request) {
    const QString file = QFileDialog::getOpenFileName(m_parent, q(request.title),
                                                      initialPath(request), filterText(request));
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> QtUi::chooseFileToSave(const FileDialogRequest& request) {
    // The default suffix needs a dialog object, because Qt's static save function takes none.
    QFileDialog dialog(m_parent, q(request.title), initialPath(request), filterText(request));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The overwrite question belongs to the operation, with its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt adds the suffix to a name typed without one: "lista" with "xls" becomes "lista.xls".
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(q(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

// Without a panel the progress calls do nothing. The panel is not owned here, so it must outlive
// its use.
void QtUi::progressShow() {
    if (m_progress)
        m_progress->showPanel();
}
void QtUi::progressCaption(const std::string& caption) {
    if (m_progress)
        m_progress->setCaption(caption);
}
void QtUi::progressMaximum(int maximum) {
    if (m_progress)
        m_progress->setMaximum(maximum);
}
void QtUi::progressPosition(int position) {
    if (m_progress)
        m_progress->setPosition(position);
}
void QtUi::progressHide() {
    if (m_progress)
        m_progress->hidePanel();
}
// Handlers of pending events run before this returns, so an operation calling it must cope with
// clicks and repaints in the middle of its work.
void QtUi::processEvents() { QApplication::processEvents(); }

} // namespace zenta
