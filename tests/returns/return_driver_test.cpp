// "Processar Retorno": confirmation, layout and company checks, the file dialog, the importer and
// its stop layout, the inconsistency window only for a rejected import, and the refresh.

#include "returns/core/return_driver.h"
#include "tests/returns/returns_fixture.h"

namespace zenta::returns {
namespace {

using test::pathFindHeader;
using test::pathFindMonitoringStop;
using test::pathFindStop;

class RecordingPort : public ReturnDriverPort {
public:
    void showInconsistencies(Importer importer, const InconsistencyLog& log) override {
        calls.push_back(std::string("window ") + inconsistencyCaption(importer) + " " +
                        std::to_string(log.rows().rowCount()));
    }
    void refreshReturns() override { calls.push_back("refresh"); }
    void focusCompany() override { calls.push_back("focus"); }
    void processaRetornoVisilog() override { calls.push_back("visilog"); }
    void processaRetornoMonitoramento() override { calls.push_back("monitoring"); }
    std::vector<std::string> calls;
};

class ReturnDriver : public test::ReturnsFixture {
protected:
    std::optional<ImportOutcome> click(double company, const Value& companyCode) {
        return processReturns(db(), m_ui, parameters(company), companyCode, m_port);
    }
    RecordingPort m_port;
};

TEST_F(ReturnDriver, NoAnswerOtherLayoutsAndNoCompany) {
    m_ui.answerConfirm(false);
    EXPECT_FALSE(click(1, 1));
    EXPECT_TRUE(m_ui.fileRequests().empty());

    struct Case {
        const char* name;
        const char* layout;
        Value company;
        std::vector<std::string> calls;
        std::size_t messages;
    };
    const Case cases[] = {
        {"generic layout", "1", 1, {}, 1},
        {"no layout", "NULL", 1, {}, 1},
        {"unsupported layout without company: no message", "1", Value(), {}, 1},
        {"no company", "3", Value(), {"focus"}, 2},
        {"company 0", "5", 0, {"focus"}, 2},
        {"Visilog", "2", 1, {"visilog"}, 1},
        {"Ravex", "4", 1, {"monitoring"}, 1},
    };
    for (const auto& c : cases) {
        m_host.run(std::string("UPDATE zenta_ven.parametros SET layout_exportacao_dados = ") +
                   c.layout + " WHERE codigo_empresa = 1");
        m_ui.clear();
        m_port.calls.clear();
        m_ui.answerConfirm(true);
        EXPECT_FALSE(click(1, c.company)) << c.name;
        EXPECT_EQ(m_port.calls, c.calls) << c.name;
        ASSERT_EQ(m_ui.messages().size(), c.messages) << c.name;
        EXPECT_EQ(m_ui.messages()[0].text, "Deseja Confirmar o Processo de Retorno?");
        if (c.messages == 2) {
            EXPECT_EQ(m_ui.messages()[1],
                      (ScriptedUi::Message{
                          MessageKind::Information,
                          "Atenção! Selecione a empresa que deseja fazer a importação.", ""}));
        }
    }
    EXPECT_TRUE(m_ui.fileRequests().empty());
}

TEST_F(ReturnDriver, CancelledDialogCreatesNothingAndRefreshesNothing) {
    m_ui.answerConfirm(true);
    m_ui.answerFile(std::nullopt);
    EXPECT_FALSE(click(1, 1));
    ASSERT_EQ(m_ui.fileRequests().size(), 1u);
    ASSERT_EQ(m_ui.fileRequests()[0].filters.size(), 1u);
    EXPECT_EQ(m_ui.fileRequests()[0].filters[0].caption, "Arquivos de Texto (*.txt)");
    EXPECT_EQ(m_ui.fileRequests()[0].filters[0].pattern, "*.TXT");
    EXPECT_TRUE(m_port.calls.empty());
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 0);
}

TEST_F(ReturnDriver, WindowOnlyForARejectedImportRefreshAfterEveryImport) {
    const auto file = writeFile("r.txt", {pathFindHeader("ABC-1234", "1", "10", "2.5"),
                                          pathFindStop("ABC-1234", "1", "10", "105")});
    m_ui.setDefaultAnswer(true);
    m_ui.answerFile(file);
    auto outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(m_port.calls, (std::vector<std::string>{
                                "window Importação Pathfind Inconsistências 1", "refresh"}));

    m_port.calls.clear();
    m_ui.answerFile(writeFile("ok.txt", {pathFindHeader("ABC-1234", "1", "10", "2.5"),
                                         pathFindStop("ABC-1234", "1", "10", "101")}));
    outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_GT(outcome->result, 0);
    EXPECT_EQ(m_port.calls, std::vector<std::string>{"refresh"});
    // The toll type of the parameters reached the importer.
    EXPECT_EQ(count("zenta_fro.item_lancamento_despesa"), 1);

    m_port.calls.clear();
    m_ui.answerFile(m_dir / "missing.txt");
    outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, -1);
    EXPECT_EQ(m_port.calls, std::vector<std::string>{"refresh"});
}

TEST_F(ReturnDriver, RoadnetLayoutAndANullTollTypeReadAsZero) {
    m_host.run("UPDATE zenta_ven.parametros SET layout_exportacao_dados = 5, "
               "id_tipo_despesa_pedagio = NULL WHERE codigo_empresa = 1");
    m_ui.setDefaultAnswer(true);
    m_ui.answerFile(writeFile("r.txt", {"ABC1234;10;1;2024-03-01;999;1"}));
    const auto outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(outcome->importer, Importer::Roadnet);
    EXPECT_EQ(m_port.calls, (std::vector<std::string>{
                                "window Importação Roadnet Inconsistências 1", "refresh"}));
}

TEST_F(ReturnDriver, PathFindStopLayoutFollowsMonitoringAndPlatform) {
    const std::vector<std::string> monitoringFile = {
        pathFindHeader("ABC-1234", "1", "10", "0"),
        pathFindMonitoringStop("ROUTE-1", "ABC-1234", "1", "10", "101")};
    struct Case {
        const char* name;
        const char* setup;
        bool monitoring;
    };
    const Case cases[] = {
        {"P without monitoring: plain",
         "layout_integracao = 'P', utiliza_monitoramento_viagem = 0", false},
        {"monitoring on another platform: plain",
         "layout_integracao = 'T', utiliza_monitoramento_viagem = 1", false},
        {"monitoring on PathFind", "layout_integracao = 'P', utiliza_monitoramento_viagem = 1",
         true},
    };
    for (const auto& c : cases) {
        m_host.run(std::string("UPDATE zenta_ven.parametros SET ") + c.setup +
                   " WHERE codigo_empresa = 1");
        m_ui.setDefaultAnswer(true);
        m_ui.answerFile(writeFile("m.txt", monitoringFile));
        const auto outcome = click(1, 1);
        ASSERT_TRUE(outcome) << c.name;
        // The plain layout cannot read a monitoring stop line.
        EXPECT_EQ(outcome->result > 0, c.monitoring) << c.name;
    }
    EXPECT_EQ(scalar("select rota_monitoramento_id from zenta_ven.pedido "
                     "where sequencial_pedido = 101"),
              Value("ROUTE-1"));
}

} // namespace
} // namespace zenta::returns
