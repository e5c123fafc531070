/*
 * Tests how a technical database error becomes something a user can read, and how the windows that
 * show it behave. The translation tests hand a raw error text and a database to translateError and
 * look at what reached a recording display. The window tests build real Qt forms, drive them with
 * key events or direct calls and read back their widgets, calling ensureApplication first because
 * a widget cannot exist without a QApplication. Two tests insert accounting inconsistencies, since
 * that kind of error is shown as a list of rows and not as a sentence.
 */
#include "host/core/error_translation.h"
#include "host/core/helpers.h"
#include "host/gui/accounting_inconsistencies.h"
#include "host/gui/base_forms.h"
#include "host/gui/error_form.h"
#include "tests/support/host_database.h"
#include "tests/support/qt_test.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zenta {
namespace {

using test::HostDatabase;

// Takes the place of the error window and records which outcome translateError chose: a message
// pair or a list. For a list only the row count is kept, one entry per call.
struct RecordingDisplay : ErrorDisplay {
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<int> listsShown;
    void showMessage(const std::string& user, const std::string& technical) override {
        messages.emplace_back(user, technical);
    }
    void showAccountingInconsistencies(const RowSet& rows) override {
        listsShown.push_back(rows.rowCount());
    }
};

TEST(TranslateError, UserSentenceWithTheTechnicalTextKept) {
    HostDatabase host;
    RecordingDisplay display;
    // The quoted column name is the part that has to reappear in the sentence, while the full text
    // must arrive untouched as the technical half.
    const std::string technical = "null value in column \"razao_social\" of relation \"empresa\"";
    translateError(host.db(), technical, display);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].first, "Campo obrigatório não informado: razao_social.");
    EXPECT_EQ(display.messages[0].second, technical);
}

TEST(TranslateError, LostConnectionStillShowsTheTechnicalText) {
    RecordingDisplay display;
    // This Database was never given a connection, so the translation can look nothing up and the
    // raw text has to serve as the user's sentence.
    Database gone;
    translateError(gone, "server closed the connection unexpectedly", display);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].first, "server closed the connection unexpectedly");
}

TEST(TranslateError, AccountingErrorsListTheSessionsInconsistencies) {
    HostDatabase host;
    RecordingDisplay nothing;
    // With no inconsistency recorded, an accounting error produces neither a message nor an empty
    // list.
    translateError(host.db(), "ORA-20000: CTB_ONLINE falhou", nothing);
    EXPECT_TRUE(nothing.messages.empty());
    EXPECT_TRUE(nothing.listsShown.empty());

    // The rows go into the pending table, so the translation has to pick them up from there before
    // it can list them.
    host.run("insert into zenta_fis.inconsistencia_contabil_pendente "
             "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
             "(3, '2024-03-01', 'NF 10', 'NFS', '10', 'Conta contábil não informada'), "
             "(3, '2024-03-01', 'NF 11', 'NFE', '11', 'Centro de custo inativo')");
    RecordingDisplay listed;
    // CTB_ONLINE is recognised in the middle of a text too, without the ORA prefix used above.
    translateError(host.db(), "erro CTB_ONLINE na contabilização", listed);
    EXPECT_TRUE(listed.messages.empty());
    // One element of value 2: the list was shown once, with both rows.
    EXPECT_EQ(listed.listsShown, std::vector<int>{2});
    // Both tables read empty afterwards, so the rows just listed are not left behind for the next
    // accounting error.
    EXPECT_EQ(host.db().scalar("select count(*) from zenta_fis.inconsistencia_contabilizacao"),
              Value(0));
    EXPECT_EQ(host.db().scalar("select count(*) from zenta_fis.inconsistencia_contabil_pendente"),
              Value(0));
}

TEST(ErrorForm, ShowsTheSentenceAndCopiesBothTexts) {
    test::ensureApplication();
    HostDatabase host;
    TF_Erro form(host.db());
    // Set up before Translate because the form becomes visible during that call. The first lambda
    // gives null until then, and the second accepts the form so that no user is needed.
    test::closeWhenShown([&]() -> QWidget* { return form.isVisible() ? &form : nullptr; },
                         [&](QWidget&) { form.accept(); });
    form.Translate(std::runtime_error("deadlock detected"));
    EXPECT_EQ(form.windowTitle(), "Mensagem");
    EXPECT_EQ(
        form.memo()->toPlainText(),
        QString::fromUtf8("Outro usuário está alterando os mesmos registros. Tente novamente."));
    // Copying still works after the form was accepted, so both texts must outlive its closing.
    form.copyTechnicalInformation();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8("****** Mensagem Exibida ******\n"
                                "Outro usuário está alterando os mesmos registros. Tente "
                                "novamente.\n\n****** Mensagem Técnica ******\ndeadlock detected"));
}

TEST(AccountingInconsistencies, ReportPrintsCompanyPeriodAndLines) {
    test::ensureApplication();
    HostDatabase host(HostDatabase::Content::Demo);
    // The session's company has to be chosen before the query and the list, which shows that
    // company's name.
    host.run("CALL pkg_zenta.set_empresa(3)");
    // The later date is inserted first, so finding 01/03/2024 in row 0 proves the sorting. The
    // angle brackets test HTML escaping and the 300 characters test the length limit.
    host.run("insert into zenta_fis.inconsistencia_contabilizacao "
             "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
             "(3, '2024-03-02', 'NF 11', 'NFE', '11', 'Centro <de> custo inativo'), "
             "(3, '2024-03-01', 'NF 10', 'NFS', '10', repeat('x', 300))");
    RowSet rows = RowSet::fromResult(host.db().query(kAccountingInconsistencies));
    TF_ProcessarContabilizacaoInconsistencia list(host.db(), rows);
    EXPECT_EQ(list.windowTitle(), QString::fromUtf8("Inconsistências Contábeis"));
    EXPECT_EQ(list.companyText(), "ATACADO SERRA AZUL LTDA");
    const QString today = QString::fromStdString(ServerDateTime(host.db()).format("dd/mm/yyyy"));
    // The period runs from today to today by the server's clock, although the rows are from March
    // 2024: it is not derived from them.
    EXPECT_EQ(list.periodText(), today + " a " + today);
    ASSERT_EQ(list.grid()->rowCount(), 2);
    EXPECT_EQ(list.grid()->item(0, 1)->text(), "01/03/2024");
    // The description of 300 characters is cut to 250 in the grid.
    EXPECT_EQ(list.grid()->item(0, 5)->text().size(), 250);

    const QString html = list.reportHtml();
    for (const char* text :
         {"Relação Inconsistências Contabilização", "<b>Empresa:</b> ATACADO", "<b>Período:</b>",
          "<th align=\"left\">Espécie</th>", "<td>Centro &lt;de&gt; custo inativo</td>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;

    test::TempDir dir;
    const QString pdf = QString::fromStdString((dir / "report.pdf").string());
    // The target belongs to the class, not to this list, so it is set before printing and emptied
    // afterwards; otherwise later reports in the same process would go to this path.
    TF_ProcessarContabilizacaoInconsistencia::setPdfTarget(pdf);
    list.B_ImprimeClick();
    TF_ProcessarContabilizacaoInconsistencia::setPdfTarget({});
    EXPECT_EQ(test::readFile(dir / "report.pdf").substr(0, 5), "%PDF-");
}

TEST(BaseForms, EnterMovesOnAndEscCloses) {
    test::ensureApplication();
    TF_Single_Form5 form;
    EXPECT_EQ(form.B_Sair()->text(), "&Sair");
    EXPECT_EQ(form.B_Sair()->toolTip(), "Fechar a tela");
    // Qt's default tab order follows the creation of the children, which makes memo the field that
    // Enter must reach from first.
    auto* first = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* grid = new QTableView(&form);
    QStandardItemModel model(2, 3);
    grid->setModel(&model);
    for (QWidget* w : std::initializer_list<QWidget*>{first, memo, second, grid})
        form.body()->addWidget(w);
    form.setObjectName("F_Teste");
    form.show();
    // A widget only reports hasFocus while its window is active.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(TF_Single_Form5::lastFormName(), "F_Teste");
    EXPECT_EQ(TF_Single_Form5::formCreatedFlag(), 1);

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    // In a multi-line field Enter has to stay a line break, so the focus does not move.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "\n");
    EXPECT_TRUE(memo->hasFocus());

    grid->setFocus();
    // Enter walks along the row: from column 1 to column 2, then from the last column back to
    // column 0 of row 1, which is also the last row.
    grid->setCurrentIndex(model.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0));

    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(BaseForms, EscClosesOnlyTheWindowInFront) {
    test::ensureApplication();
    TF_Single_Form5 console;
    console.show();
    auto* details = new TF_Single_Form5(&console);
    bool escClosedDetails = false;
    // Queued before showModal, which blocks, so the lambda runs inside the modal loop. Its search
    // for Sair1 stops at direct children because details is itself a child of console.
    QTimer::singleShot(0, details, [&] {
        QApplication::setActiveWindow(details);
        // The console's Esc reached while the details window is in front leaves both open.
        console.findChild<QAction*>("Sair1", Qt::FindDirectChildrenOnly)->trigger();
        EXPECT_TRUE(console.isVisible());
        QTest::keyClick(details, Qt::Key_Escape);
        // Noted before the explicit close, which would hide the window anyway. That close lets
        // showModal return even when Esc failed, so the test fails instead of hanging.
        escClosedDetails = !details->isVisible();
        details->close();
    });
    details->showModal();
    EXPECT_TRUE(escClosedDetails);
    EXPECT_TRUE(console.isVisible());
}

TEST(ErrorForm, HasAnEdgeAndARealButton) {
    test::ensureApplication();
    HostDatabase host;
    TF_Erro form(host.db());
    auto* edge = form.findChild<QFrame*>("pnlBorda");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->frameShape(), QFrame::Box);
    // A box frame of width 0 would draw nothing, so the shape alone does not prove a visible edge.
    EXPECT_GE(edge->lineWidth(), 1);
    auto* ok = form.findChild<QPushButton*>("SpeedButton1");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isFlat());
    EXPECT_TRUE(ok->isDefault());
}

} // namespace
} // namespace zenta
