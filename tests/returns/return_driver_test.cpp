// "Processar Retorno": confirmation, layout and company checks, the file dialog, the importer and
// its stop layout, the inconsistency window only for a rejected import, and the refresh.

#include "returns/core/return_driver.h"
#include "tests/returns/returns_fixture.h"

namespace zenta::returns {
namespace {

using test::pathFindHeader;
using test::pathFindMonitoringStop;
using test::pathFindStop;

// Keeps calls in one ordered list, so the tests can check the sequence and also that an unexpected
// call did not happen. RecordingSources writes into the same list.
class RecordingPort : public ReturnDriverPort {
public:
    // The entry carries the caption and the row count at the moment of the call, so a log with one
    // rejected order reads "window Importação Pathfind Inconsistências 1".
    void showInconsistencies(Importer importer, const InconsistencyLog& log) override {
        calls.push_back(std::string("window ") + inconsistencyCaption(importer) + " " +
                        std::to_string(log.rows().rowCount()));
    }
    void refreshReturns() override { calls.push_back("refresh"); }
    void focusCompany() override { calls.push_back("focus"); }
    void refreshOrders() override { calls.push_back("orders"); }
    std::vector<std::string> calls;
};

// The web sources of layouts 2 and 4, noting their calls in the port's list.
class RecordingSources : public RouteAnswerSource, public RouteRetrieval {
public:
    explicit RecordingSources(std::vector<std::string>& calls) : m_calls(calls) {}
    std::string consultaRotas() override {
        m_calls.push_back("visilog");
        // An empty JSON list stands for a period without routes; the driver then has to end in the
        // "no routes" warning.
        return "[]";
    }
    void processaRetorno(int codigoEmpresa) override {
        m_calls.push_back("monitoring " + std::to_string(codigoEmpresa));
    }

private:
    // Held by reference, so the list must outlive this object. The fixture below declares m_port
    // before m_web for that reason.
    std::vector<std::string>& m_calls;
};

class ReturnDriver : public test::ReturnsFixture {
protected:
    // Runs one press of the button. The company whose parameters are loaded and the company code
    // handed to the driver are separate arguments, so a test can leave the code null or 0 while
    // the layout of company 1 still applies.
    std::optional<ImportOutcome> click(double company, const Value& companyCode,
                                       bool withSources = true) {
        // A default RouteSources carries no source, which lets a case check that layouts 2 and 4
        // end quietly without one.
        const RouteSources none;
        return processReturns(m_services, parameters(company), companyCode,
                              withSources ? m_sourcesOfLayouts : none, m_port);
    }
    // Declaration order matters from here on: m_web binds to m_port.calls, and m_sourcesOfLayouts
    // takes the addresses of m_file and m_web, so each must follow what it refers to.
    RecordingPort m_port;
    RecordingSources m_web{m_port.calls};
    DialogReturnFileSource m_file{m_ui};
    // m_web is passed twice because it plays both web roles, the route answers of layout 2 and the
    // retrieval of layout 4.
    RouteSources m_sourcesOfLayouts{&m_file, &m_web, &m_web};
};

TEST_F(ReturnDriver, NoAnswerOtherLayoutsAndNoCompany) {
    // A refused confirmation gives an empty outcome and opens no file dialog, although company 1
    // has a usable layout.
    m_ui.answerConfirm(false);
    EXPECT_FALSE(click(1, 1));
    EXPECT_TRUE(m_ui.fileRequests().empty());

    const ScriptedUi::Message selectCompany{
        MessageKind::Information, "Atenção! Selecione a empresa que deseja fazer a importação.",
        ""};
    const ScriptedUi::Message noRoutes{MessageKind::Warning,
                                       "Não foi Encontrada rotas Ativas nesse Período!", ""};
    struct Case {
        const char* name;
        const char* layout;
        Value company;
        bool withSources;
        std::vector<std::string> calls;
        std::optional<ScriptedUi::Message> second; // the message after the confirmation
    };
    // The rows also fix the order of the checks. Layout 1 with a null company shows no message, so
    // the layout is looked at before the company; layouts 3 and 5 ask for a company, and both null
    // and 0 count as none selected.
    const Case cases[] = {
        {"generic layout", "1", 1, true, {}, std::nullopt},
        {"no layout", "NULL", 1, true, {}, std::nullopt},
        {"unsupported layout without company: no message", "1", Value(), true, {}, std::nullopt},
        {"no company", "3", Value(), true, {"focus"}, selectCompany},
        {"company 0", "5", 0, true, {"focus"}, selectCompany},
        {"Visilog without routes", "2", 1, true, {"visilog"}, noRoutes},
        {"Ravex: the retrieval, then the order search",
         "4",
         1,
         true,
         {"monitoring 1", "orders"},
         std::nullopt},
        {"Visilog without its source", "2", 1, false, {}, std::nullopt},
        {"Ravex without a retrieval", "4", 1, false, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The layout is pasted into the statement as text, so "NULL" becomes a real SQL null and
        // "1" a number.
        m_host.run(std::string("UPDATE zenta_ven.parametros SET layout_exportacao_dados = ") +
                   c.layout + " WHERE codigo_empresa = 1");
        // Messages and calls are emptied for each case, otherwise the exact counts below would
        // include those of the previous one.
        m_ui.clear();
        m_port.calls.clear();
        m_ui.answerConfirm(true);
        // The outcome stays empty even for the Ravex case that did its work: it reports a file
        // import, and a retrieval is not one.
        EXPECT_FALSE(click(1, c.company, c.withSources)) << c.name;
        EXPECT_EQ(m_port.calls, c.calls) << c.name;
        // An ASSERT, because messages()[1] is read below when a second message is expected.
        ASSERT_EQ(m_ui.messages().size(), c.second ? 2u : 1u) << c.name;
        EXPECT_EQ(m_ui.messages()[0].text, "Deseja Confirmar o Processo de Retorno?");
        if (c.second) {
            EXPECT_EQ(m_ui.messages()[1], *c.second) << c.name;
        }
    }
    EXPECT_TRUE(m_ui.fileRequests().empty());
}

TEST_F(ReturnDriver, CancelledDialogCreatesNothingAndRefreshesNothing) {
    m_ui.answerConfirm(true);
    // An empty path is how the scripted dialog reports a cancel. Layout 3 from the fixture's
    // parameters leads to this dialog.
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
    // The fixture creates order 105 as cancelled, so the single stop is rejected and the log holds
    // one row.
    const auto file = writeFile("r.txt", {pathFindHeader("ABC-1234", "1", "10", "2.5"),
                                          pathFindStop("ABC-1234", "1", "10", "105")});
    m_ui.setDefaultAnswer(true);
    m_ui.answerFile(file);
    auto outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    // The result has three ranges, each met once in this test: 0 for a rejected import, above 0
    // for an accepted one and -1 for a failure.
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(m_port.calls, (std::vector<std::string>{
                                "window Importação Pathfind Inconsistências 1", "refresh"}));

    m_port.calls.clear();
    // Order 101 is free, and the first click was rolled back, so the same plate and loading number
    // can be imported again.
    m_ui.answerFile(writeFile("ok.txt", {pathFindHeader("ABC-1234", "1", "10", "2.5"),
                                         pathFindStop("ABC-1234", "1", "10", "101")}));
    outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_GT(outcome->result, 0);
    EXPECT_EQ(m_port.calls, std::vector<std::string>{"refresh"});
    // The toll type of the parameters reached the importer.
    EXPECT_EQ(count("zenta_fro.item_lancamento_despesa"), 1);

    m_port.calls.clear();
    // The dialog returns a path to a file that does not exist. The failed read still refreshes the
    // list but opens no window, as there are no rejected orders to show.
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
    // Order 999 is not among the fixture's orders (101 to 112 and 201), so the import ends with
    // result 0 and one row, not with an error over the null toll type.
    m_ui.answerFile(writeFile("r.txt", {"ABC1234;10;1;2024-03-01;999;1"}));
    const auto outcome = click(1, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, 0);
    EXPECT_EQ(outcome->importer, Importer::Roadnet);
    EXPECT_EQ(m_port.calls,
              (std::vector<std::string>{"window Importação Roadnet Inconsistências 1", "refresh"}));
}

TEST_F(ReturnDriver, PathFindStopLayoutFollowsMonitoringAndPlatform) {
    // The same file serves every case. Its stop has the order number in the field starting at
    // column 71, where the plain layout has it at column 44.
    const std::vector<std::string> monitoringFile = {
        pathFindHeader("ABC-1234", "1", "10", "0"),
        pathFindMonitoringStop("ROUTE-1", "ABC-1234", "1", "10", "101")};
    struct Case {
        const char* name;
        const char* setup;
        bool monitoring;
    };
    // The accepting case comes last because it links order 101 to a manifest; a case after it
    // would be rejected for that link whatever layout was chosen.
    const Case cases[] = {
        {"P without monitoring: plain", "layout_integracao = 'P', utiliza_monitoramento_viagem = 0",
         false},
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
    // The route id comes from column 10 of the monitoring stop, so finding it on the order shows
    // that the monitoring fields were read and stored.
    EXPECT_EQ(scalar("select rota_monitoramento_id from zenta_ven.pedido "
                     "where sequencial_pedido = 101"),
              Value("ROUTE-1"));
}

} // namespace
} // namespace zenta::returns
