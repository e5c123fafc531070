// The "Roteirizados" page: the details of a return, the cross-docking tick and its bulk buttons,
// the stored return file written back, and the undo through the host.

#include "host/core/helpers.h"
#include "returns/core/returns_page.h"
#include "tests/returns/returns_fixture.h"

#include <fstream>

namespace zenta::returns {
namespace {

// Tests the page's logic without widgets. Every test starts from returns 5 and 6 of the fixture
// and compares two views: the lists held by RoteirizadosDetalhes and the rows stored in the
// database.
class ReturnsPage : public test::ReturnsFixture {
protected:
    ReturnsPage() { addImportedReturn(); }
    // Gives the stored loading orders as "order:position" pairs sorted by order number, such as
    // "101:1,102:2,103:3". The sorting is by order and not by position, so the text changes only
    // when a position does.
    std::string loading(double manifest) {
        return db()
            .scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento, ',' "
                    "order by sequencial_pedido) from zenta_ven.pedido "
                    "where sequencial_romaneio = :r",
                    {{"r", manifest}})
            .toString();
    }
    // Reads the stored tick straight from the database, so it can differ from the list in memory
    // if an action updates only one of the two.
    Value crossDocking(double manifest) {
        return db().scalar("select cross_docking from zenta_ven.romaneio "
                           "where sequencial_romaneio = :r",
                           {{"r", manifest}});
    }
    // Finds a manifest's row, because the page's methods take rows and not manifest numbers. It
    // gives -1 when the manifest is not listed.
    int rowOf(const RoteirizadosDetalhes& details, double manifest) {
        for (int r = 0; r < details.romaneios().rowCount(); ++r)
            if (details.romaneios().value(r, "SEQUENCIAL_ROMANEIO").toDouble() == manifest)
                return r;
        return -1;
    }
};

TEST_F(ReturnsPage, DetailsListManifestsWithTheirOrders) {
    RoteirizadosDetalhes details(db(), m_ui);
    details.abre(5, parameters(1));
    const RowSet& manifests = details.romaneios();
    ASSERT_EQ(manifests.rowCount(), 3);
    EXPECT_EQ(manifests.value(0, "SEQUENCIAL_ROMANEIO"), Value(80.0));
    EXPECT_EQ(manifests.value(0, "NUMERO_PLACA"), Value("ABC-1234"));
    EXPECT_EQ(manifests.value(0, "MODELO"), Value("VW 24.280"));
    EXPECT_EQ(manifests.value(0, "PROPRIETARIO"), Value("Transportes Um"));
    EXPECT_EQ(manifests.value(0, "ID_INTEGRACAO_RAVEX"), Value("RVX-80"));
    EXPECT_EQ(manifests.value(0, "HORA_SAIDA"), Value("08:00"));
    EXPECT_EQ(manifests.value(0, "CROSS_DOCKING"), Value(0.0)) << "null reads as 0";
    EXPECT_EQ(manifests.value(0, "CARREGAMENTO_INICIADO"), Value(0LL));
    EXPECT_EQ(manifests.value(1, "CARREGAMENTO_INICIADO"), Value(1LL));
    // Manifest 82 has no vehicle and must still be listed, so the query may not drop manifests
    // whose vehicle is missing.
    EXPECT_TRUE(manifests.value(2, "NUMERO_PLACA").isNull());
    // The result holds row indexes into pedidos(), not order numbers, and follows the loading
    // order: orders[0] leads to order 101 and orders[2] to the one loaded third.
    const std::vector<int> orders = details.pedidosDoRomaneio(80.0);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(details.pedidos().value(orders[0], "SEQUENCIAL_PEDIDO"), Value(101.0));
    EXPECT_EQ(details.pedidos().value(orders[0], "RAZAO_SOCIAL"), Value("Cliente Dez"));
    EXPECT_EQ(details.pedidos().value(orders[2], "ORDEM_CARREGAMENTO"), Value(3.0));
    // Company 1 uses cross-docking and is not Ravex.
    EXPECT_TRUE(details.mostraCrossDocking());
    EXPECT_FALSE(details.mostraIdRavex());
    m_host.run("UPDATE zenta_ven.parametros SET layout_exportacao_dados = 4, "
               "roteirizacao_crossdocking = 0");
    details.abre(5, parameters(1));
    EXPECT_FALSE(details.mostraCrossDocking());
    EXPECT_TRUE(details.mostraIdRavex());
    // The first argument shows "ID Ravex" and the second "Cross Docking". A hidden column stays in
    // the list, so column numbers are the same for every company.
    const auto columns = RoteirizadosDetalhes::colunasRomaneios(true, false);
    std::vector<std::string> captions;
    for (const auto& c : columns)
        captions.push_back(c.caption + (c.visible ? "" : "(hidden)"));
    EXPECT_EQ(captions, (std::vector<std::string>{"Romaneio", "Cross Docking(hidden)", "ID Ravex",
                                                  "Data Saída", "Hora Saída", "Placa", "Modelo",
                                                  "Proprietário"}));
}

TEST_F(ReturnsPage, MarkingUsesDeliveryOrderUnmarkingReversesTheLoadingOrder) {
    RoteirizadosDetalhes details(db(), m_ui);
    details.abre(5, parameters(1));
    const int row = rowOf(details, 80);
    EXPECT_EQ(loading(80), "101:1,102:2,103:3");
    // Delivery orders 3, 1 and 2 are copied to the loading orders of 101, 102 and 103. The stored
    // rows and the list in memory both have to change.
    details.crossDockingAlterado(row, true);
    EXPECT_EQ(loading(80), "101:3,102:1,103:2");
    EXPECT_EQ(crossDocking(80), Value(1.0));
    EXPECT_EQ(details.romaneios().value(row, "CROSS_DOCKING"), Value(1));
    // The order list was read again.
    EXPECT_EQ(details.pedidos().value(details.pedidosDoRomaneio(80.0)[0], "SEQUENCIAL_PEDIDO"),
              Value(102.0));
    // Unmarking does not bring back the order from before the mark. It turns the current one
    // round, position p of n becoming n + 1 - p: 3, 1, 2 gives 1, 3, 2 and not 1, 2, 3.
    details.crossDockingAlterado(row, false);
    EXPECT_EQ(loading(80), "101:1,102:3,103:2");
    EXPECT_EQ(crossDocking(80), Value(0.0));
    // Straight from 1, 2, 3: the one loaded last becomes the first.
    m_host.run("UPDATE zenta_ven.pedido SET ordem_carregamento = sequencial_pedido - 100 "
               "WHERE sequencial_romaneio = 80");
    // Called with the manifest number, without the page. With three orders, 1, 2, 3 becomes 3, 2,
    // 1.
    UnmarkCrossDocking(db(), 80);
    EXPECT_EQ(loading(80), "101:3,102:2,103:1");
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(ReturnsPage, CrossDockingCommitsAnOpenUnitOfWork) {
    // Leaves an unrelated change pending in a transaction, to see what marking does to it.
    db().begin();
    db().execute("UPDATE zenta_fin.cliente SET razao_social = 'pendente' "
                 "WHERE codigo_cliente = 20");
    // The mark ends the caller's transaction with a commit, so the pending change to customer 20
    // is kept as well. A caller that may still need to roll back must not call this in the middle
    // of its work.
    MarkCrossDocking(db(), 82);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(scalar("select razao_social from zenta_fin.cliente where codigo_cliente = 20"),
              Value("pendente"));
}

TEST_F(ReturnsPage, ManifestWhoseLoadingStartedCannotBeTicked) {
    RoteirizadosDetalhes details(db(), m_ui);
    details.abre(5, parameters(1));
    const int row = rowOf(details, 81);
    details.crossDockingAlterado(row, true);
    // The list goes back to 0, so a view that draws from it shows no tick; the database is checked
    // separately below.
    EXPECT_EQ(details.romaneios().value(row, "CROSS_DOCKING"), Value(0));
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(m_ui.messages()[0].text,
              "Não é possível selecionar um Romaneio com o carregamento já iniciado!");
    EXPECT_EQ(crossDocking(81), Value(0.0));
}

TEST_F(ReturnsPage, BulkButtonsSkipManifestsWhoseLoadingStarted) {
    // Manifest 81 starts ticked. Were it unticked, a clearAll that wrongly touched it would leave
    // the same 0 and go unnoticed.
    m_host.run("UPDATE zenta_ven.romaneio SET cross_docking = 1 WHERE sequencial_romaneio = 81");
    RoteirizadosDetalhes details(db(), m_ui);
    details.abre(5, parameters(1));
    // These are rows of the manifest list, not manifest numbers.
    const std::vector<int> all = {0, 1, 2};
    details.selectAll(all);
    EXPECT_EQ(crossDocking(80), Value(1.0));
    EXPECT_EQ(crossDocking(82), Value(1.0));
    EXPECT_EQ(loading(80), "101:3,102:1,103:2");
    EXPECT_EQ(loading(82), "107:2,108:1");
    // The loading manifest keeps its tick and its loading order.
    EXPECT_EQ(crossDocking(81), Value(1.0));
    EXPECT_EQ(details.romaneios().value(rowOf(details, 81), "CROSS_DOCKING"), Value(1.0));
    EXPECT_EQ(loading(81), "104:1");

    details.clearAll(all);
    EXPECT_EQ(crossDocking(80), Value(0.0));
    EXPECT_EQ(crossDocking(81), Value(1.0));
    // Turned round among two orders: 107 goes from 2 to 1 and 108 from 1 to 2.
    EXPECT_EQ(loading(82), "107:1,108:2");

    // Invert only what the view shows: manifest 82 is filtered away.
    details.invertSelection({rowOf(details, 80), rowOf(details, 81)});
    EXPECT_EQ(crossDocking(80), Value(1.0));
    EXPECT_EQ(crossDocking(82), Value(0.0));
    EXPECT_EQ(crossDocking(81), Value(1.0));
    EXPECT_TRUE(m_ui.messages().empty()) << "skipped silently";
}

TEST_F(ReturnsPage, BulkButtonsReadTheOrdersAgainAlsoWhenAManifestFails) {
    RoteirizadosDetalhes details(db(), m_ui);
    details.abre(5, parameters(1));
    // Reads the list in memory and not the database, so it shows whether the page has read the
    // orders again.
    const auto firstOf80 = [&] {
        return details.pedidos().value(details.pedidosDoRomaneio(80.0)[0], "SEQUENCIAL_PEDIDO");
    };
    ASSERT_EQ(firstOf80(), Value(101.0));
    // Manifest 82 refuses the mark after manifest 80 took it.
    m_host.run("ALTER TABLE zenta_ven.romaneio ADD CONSTRAINT recusa_82 "
               "CHECK (sequencial_romaneio <> 82 OR cross_docking <> 1)");
    // The manifests are handled one at a time: 80 is marked and stays so, 81 is skipped and 82
    // fails on the constraint. The error still reaches the caller.
    EXPECT_THROW(details.selectAll({0, 1, 2}), DatabaseError);
    EXPECT_EQ(crossDocking(80), Value(1.0));
    EXPECT_EQ(loading(80), "101:3,102:1,103:2");
    // Despite the error the list already shows the new order. Without reading it again, the page
    // would go on showing 101 first while the database has 102 at position 1.
    EXPECT_EQ(firstOf80(), Value(102.0));

    details.clearAll({0});
    EXPECT_EQ(loading(80), "101:1,102:3,103:2");
    EXPECT_EQ(firstOf80(), Value(101.0));
}

TEST_F(ReturnsPage, StoredFileIsWrittenBackUnchangedUnderItsOwnName) {
    // A carriage return, a byte above 127 and a zero byte would each be altered or cut short if
    // the file were handled as text or as a C string.
    const Bytes bytes = {'H', 'E', 'A', 'D', 'E', 'R', '\r', '\n', 0xe7, 0x00, '\n'};
    db().execute("UPDATE zenta_ven.retorno_roteirizador SET arquivo = :a "
                 "WHERE id_retorno_roteirizador = 5",
                 {{"a", bytes}});
    // Read back from the database, so the comparison covers storing and loading as well as writing
    // the file.
    const Value stored = scalar("select arquivo from zenta_ven.retorno_roteirizador "
                                "where id_retorno_roteirizador = 5");
    test::RecordingLauncher launcher;
    { std::ofstream(m_dir / "rotas.txt") << "older contents, replaced"; }
    // The file already there is longer than these 11 bytes, so leftover contents would show in the
    // comparison below.
    const auto written = openReturnFile(stored, "rotas.txt", &launcher, m_dir.path());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, m_dir / "rotas.txt");
    EXPECT_EQ(test::readFile(*written), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(launcher.opened, std::vector<std::filesystem::path>{*written});

    // Nothing stored, nothing happens.
    EXPECT_FALSE(openReturnFile(Value(), "rotas.txt", &launcher, m_dir.path()));
    // The count is still 1: the call with a null value did not reach the launcher.
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST_F(ReturnsPage, StoredNameNeverLeadsOutsideTheFolder) {
    // Only the part after the last slash or backslash is kept, so "../../etc/passwd" becomes
    // "passwd" in the given folder. Where that leaves no usable name, as with "/tmp/x/" or "..",
    // retorno.txt is used.
    const std::pair<const char*, const char*> cases[] = {
        {"ROTAS.txt", "ROTAS.txt"},     {"C:\\Roteiros\\ROTAS.txt", "ROTAS.txt"},
        {"../../etc/passwd", "passwd"}, {"/tmp/x/", "retorno.txt"},
        {"..", "retorno.txt"},          {"", "retorno.txt"},
    };
    for (const auto& [stored, name] : cases)
        EXPECT_EQ(storedFileName(stored), name) << stored;
}

TEST_F(ReturnsPage, UndoDoneRefusedAndRavex) {
    const std::string caption = "Integração Pedidos Pathfind";
    // The console on company 1, today's returns listed.
    RoutingConsole console(m_services);
    // The companies are opened before one is selected, and company and period are both set before
    // the list is opened, since they decide which returns it holds.
    console.openEmpresas();
    console.selectCompany(1);
    // Today's date is taken from the database server, so the period does not depend on the clock
    // of the machine running the test.
    const DateTime today = ServerDateTime(db()).date();
    console.setPeriod(today, today);
    console.openList(OrderPage::Roteirizados);
    ConsoleReturnList list(console, 0);
    std::vector<int> located;
    // Notes the rows the list asks the view to go to, standing in for the selection in a real
    // window.
    list.onLocate = [&](int row) { located.push_back(row); };

    // Refused by the host: loading of manifest 81 started.
    ASSERT_EQ(list.currentId(), Value(5.0));
    m_ui.answerConfirm(true);
    // Kept means that the host was asked and refused. The message sends the user to the
    // inconsistency column, so the list has to be reopened to show the reason just written there.
    EXPECT_EQ(undoReturn(db(), m_ui, parameters(1), caption, list), UndoOutcome::Kept);
    EXPECT_EQ(
        m_ui.messages(),
        (std::vector<ScriptedUi::Message>{
            {MessageKind::Confirmation, "Deseja desfazer a rota importada pelo sistema?", caption},
            {MessageKind::Information,
             "A rota não pode ser desfeita, verifique o motivo no campo inconsistências.",
             caption}}));
    EXPECT_EQ(list.currentId(), Value(5.0));
    // Reopening the list would lose the position, so the kept return is located again, once and at
    // row 0.
    EXPECT_EQ(located, std::vector<int>{0});
    // The reason is in the list the console reopened.
    EXPECT_NE(console.list(OrderPage::Roteirizados)
                  .rows()
                  .value(0, "INCONSISTENCIAS")
                  .toString()
                  .find("81"),
              std::string::npos);

    // Done once loading is undone.
    m_host.run("DELETE FROM zenta_ven.item_pedido_lote");
    m_ui.clear();
    m_ui.answerConfirm(true);
    EXPECT_EQ(undoReturn(db(), m_ui, parameters(1), caption, list), UndoOutcome::Undone);
    EXPECT_EQ(m_ui.messages().back(),
              (ScriptedUi::Message{MessageKind::Information, "Processo desfazer rota concluído.",
                                   caption}));
    // The text passed to count() carries its own where clause after the table name.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador where id_retorno_roteirizador = 5"), 0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
    // Return 6 is the one left, and it becomes the current return for the Ravex case below.
    EXPECT_EQ(console.list(OrderPage::Roteirizados).rows().rowCount(), 1);

    // Ravex 2.0: only the refusal; the host is not called.
    m_host.run("UPDATE zenta_ven.parametros SET layout_exportacao_dados = 4 "
               "WHERE codigo_empresa = 1");
    m_ui.clear();
    m_ui.answerConfirm(true);
    ASSERT_EQ(list.currentId(), Value(6.0));
    // The parameters are loaded again here, so the layout just changed takes effect. Refused is a
    // different outcome from Kept, where the host itself said no.
    EXPECT_EQ(undoReturn(db(), m_ui, parameters(1), caption, list), UndoOutcome::Refused);
    EXPECT_EQ(m_ui.messages().back(),
              (ScriptedUi::Message{MessageKind::Information,
                                   "Processo desfazer rota Ravex não permitido.", caption}));
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador where id_retorno_roteirizador = 6"), 1);

    // No: nothing. An empty list: not even the question.
    m_ui.clear();
    m_ui.answerConfirm(false);
    // Answering No also gives NotAsked. Company 1 still has the Ravex layout here, so the outcome
    // shows that the question comes before the Ravex refusal.
    EXPECT_EQ(undoReturn(db(), m_ui, parameters(1), caption, list), UndoOutcome::NotAsked);
    EXPECT_EQ(m_ui.messages().size(), 1u);
    // Company 2 has no returns, so its list has no current return to undo.
    console.selectCompany(2);
    console.openList(OrderPage::Roteirizados);
    m_ui.clear();
    EXPECT_EQ(undoReturn(db(), m_ui, parameters(2), caption, list), UndoOutcome::NotAsked);
    EXPECT_TRUE(m_ui.messages().empty());
}

} // namespace
} // namespace zenta::returns
