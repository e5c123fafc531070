// The rules every import shares: the order checks in their order with their messages, the
// vehicle lookup's plate comparisons, the clearing of old inconsistencies, the run protocol
// (one transaction, results, messages, staging keys) and the host's manifest package.

#include "host/core/helpers.h"
#include "returns/core/return_run.h"
#include "tests/returns/returns_fixture.h"

namespace zenta::returns {
namespace {

using Message = ScriptedUi::Message;

// Tests drive ReturnRun directly, without a file parser: the lambdas given to execute play the
// importer's part. The two helpers build what such an importer would write.
class ReturnRules : public test::ReturnsFixture {
protected:
    // An accepted order the way the importers accept one.
    void accept(ReturnRun& run, double romaneio, double pedido, const std::string& placa) {
        // Both statements are meant to run inside the import step of execute, so that a rollback
        // takes the return's order row and the link on the order together.
        run.insereRetornoPedido(placa, 1, pedido);
        db().execute("UPDATE ZENTA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :R "
                     "WHERE SEQUENCIAL_PEDIDO = :P",
                     {{"R", romaneio}, {"P", pedido}});
    }
    // Vehicle 1 is the fixture's ABC-1234. Passing 0 describes a manifest without a registered
    // vehicle, which the Visilog test completes with a plate text.
    NewManifest manifest(double number, Value vehicle = 1) {
        NewManifest m;
        m.sequencialRomaneio = number;
        m.codigoModalidadeFrete = "7";
        m.kmFinal = 10;
        m.codigoVeiculo = vehicle;
        m.valorPedagio = 0;
        return m;
    }
};

// One order check: the message is compared as a whole, so it also shows which check spoke first
// when an order breaks two rules.
struct CheckCase {
    const char* name;
    double pedido;
    const char* setup;   // SQL run before the check
    const char* message; // nullptr: accepted
};

// The order of the checks is company, then manifest, then situation. An order that fails two of
// them gets the message of the earlier one and a single log row.
TEST_F(ReturnRules, OrderChecksInTheirOrderWithTheirMessages) {
    // The cases share one database and build on each other: manifest 77, inserted for order 102,
    // is the one order 104 is linked to later. Number 78 has no manifest row, so the link of order
    // 103 leads nowhere and does not block it. Keep the sequence when adding cases.
    const CheckCase cases[] = {
        {"free order of the company", 101, "", nullptr},
        {"order that does not exist", 999, "", "O pedido não é da empresa selecionada."},
        {"order of another company", 201, "", "O pedido não é da empresa selecionada."},
        {"order in a manifest", 102,
         "INSERT INTO zenta_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (77, 1);"
         "UPDATE zenta_ven.pedido SET sequencial_romaneio = 77 WHERE sequencial_pedido = 102",
         "O pedido já está vinculado ao romaneio 77."},
        {"order in a manifest that no longer exists", 103,
         "UPDATE zenta_ven.pedido SET sequencial_romaneio = 78 WHERE sequencial_pedido = 103",
         nullptr},
        {"cancelled order", 105, "", "O pedido está cancelado ou reprovado."},
        {"reproved order", 106, "", "O pedido está cancelado ou reprovado."},
        {"cancelled order in a manifest: manifest first", 104,
         "UPDATE zenta_ven.pedido SET situacao = 'C', sequencial_romaneio = 77 "
         "WHERE sequencial_pedido = 104",
         "O pedido já está vinculado ao romaneio 77."},
        {"cancelled order of another company: company first", 201,
         "UPDATE zenta_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 201",
         "O pedido não é da empresa selecionada."},
    };
    for (const auto& c : cases) {
        // An empty text means the fixture's data is enough for this case, so no statement is sent.
        if (*c.setup)
            m_host.run(c.setup);
        // A new run for each case starts with an empty log and zero rejections, which is why the
        // counts below are 1 and not running totals.
        ReturnRun run(db(), m_ui, m_services.clock(), Importer::PathFind, 1);
        // 500 is the manifest being imported. It differs from 77 so that the log row and the
        // message can be told apart.
        const bool rejected = run.pedidoRejeitado(500, c.pedido, 1, "ABC-1234");
        EXPECT_EQ(rejected, c.message != nullptr) << c.name;
        EXPECT_EQ(run.rejections(), rejected ? 1 : 0) << c.name;
        // Stops the test on a wrong count, because row 0 is read below.
        ASSERT_EQ(run.log().rows().rowCount(), rejected ? 1 : 0) << c.name;
        if (!rejected)
            continue;
        const RowSet& log = run.log().rows();
        EXPECT_EQ(log.value(0, "DESCRICAO_INCONSISTENCIA"), Value(c.message)) << c.name;
        EXPECT_EQ(log.value(0, "SEQUENCIAL_PEDIDO"), Value(c.pedido)) << c.name;
        // The row names the manifest of the import, 500, even when the message speaks of manifest
        // 77 that already holds the order.
        EXPECT_EQ(log.value(0, "SEQUENCIAL_ROMANEIO"), Value(500.0)) << c.name;
        EXPECT_EQ(log.value(0, "PLACA"), Value("ABC-1234")) << c.name;
        EXPECT_EQ(log.value(0, "CODIGO_EMPRESA"), Value(1.0)) << c.name;
        // Staged under key 1 with its id.
        EXPECT_EQ(scalar("select numero from zenta.clausula_in where chave = 1"),
                  log.value(0, "ID_INCONSISTENCIA"))
            << c.name;
        // Empties key 1 so that the single-value query above reads the id of the next rejected
        // case and not this one's.
        ClearInClause(db(), 1);
    }
    // PathFind and Roadnet keep their inconsistencies in memory only.
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador_inconsis"), 0);
}

// Uses Visilog because its inconsistencies live in the table, where rows of earlier imports can
// still be found.
TEST_F(ReturnRules, FailingCheckClearsTheOrdersOldInconsistenciesPassingOneKeepsThem) {
    // Each old row meets a different fate: 105 is cancelled, so its row is replaced; 101 passes
    // and keeps its row; 102 is cleared by the direct call and gets no new row.
    m_host.run("INSERT INTO zenta_ven.retorno_roteirizador_inconsis "
               "(id_inconsistencia, sequencial_pedido, descricao_inconsistencia) VALUES "
               "(1, 105, 'antiga 105'), (2, 101, 'antiga 101'), (3, 102, 'antiga 102')");
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Visilog, 1);
    EXPECT_TRUE(run.pedidoRejeitado(9, 105, 1, "ABC1234"));
    EXPECT_FALSE(run.pedidoRejeitado(9, 101, 1, "ABC1234"));
    // Clears without checking the order, so nothing is written in place of the old row.
    run.limpaInconsistenciaPedido(9, 102);
    const Result rows = db().query("select sequencial_pedido, descricao_inconsistencia, "
                                   "data_importacao from zenta_ven.retorno_roteirizador_inconsis "
                                   "order by sequencial_pedido");
    // Orders 101 and 105 remain. Sorting by order number puts the kept row at 0 and the new one at
    // 1.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, "descricao_inconsistencia"), "antiga 101");
    EXPECT_EQ(rows.text(1, "descricao_inconsistencia"), "O pedido está cancelado ou reprovado.");
    // Visilog stores the date without time.
    EXPECT_EQ(rows.value(1, "data_importacao").toDateTime(), ServerDateTime(db()).date());
}

// A vehicle of 0 stands for "not found", the same value the lookup returns.
struct PlateCase {
    Importer importer;
    const char* plate;
    int vehicle;
};

// The comparison depends on the importer, so one plate text can find a vehicle for Roadnet and
// none for PathFind.
TEST_F(ReturnRules, VehicleLookupComparesPlatesTheImportersWay) {
    // The fixture stores 'ABC-1234', 'DEF 5678' and 'GHI9J01'. PathFind treats hyphen and space
    // alike and ignores outer blanks, so "DEF-5678" finds vehicle 2, but "ABC1234" lacks the
    // separator and finds none. Roadnet and Visilog ignore the separator, so "ABC1234" finds
    // vehicle 1. XYZ-9999 exists but is inactive and counts as unknown.
    const PlateCase cases[] = {
        {Importer::PathFind, "ABC-1234", 1}, {Importer::PathFind, "ABC 1234", 1},
        {Importer::PathFind, "ABC1234", 0},  {Importer::PathFind, " ABC-1234 ", 1},
        {Importer::PathFind, "DEF-5678", 2}, {Importer::PathFind, "GHI9J01", 3},
        {Importer::PathFind, "XYZ-9999", 0}, {Importer::PathFind, "", 0},
        {Importer::Roadnet, "ABC-1234", 1},  {Importer::Roadnet, "ABC 1234", 1},
        {Importer::Roadnet, "ABC1234", 1},   {Importer::Roadnet, "DEF5678", 2},
        {Importer::Roadnet, "GHI-9J01", 3},  {Importer::Roadnet, "XYZ9999", 0},
        {Importer::Visilog, "ABC-1234", 1},  {Importer::Visilog, "ABC 1234", 1},
        {Importer::Visilog, "ABC1234", 1},   {Importer::Visilog, "XYZ-9999", 0},
    };
    for (const auto& c : cases) {
        // The lookup works without execute, so no return record is needed to resolve a plate.
        ReturnRun run(db(), m_ui, m_services.clock(), c.importer, 1, RunMode::Check);
        EXPECT_EQ(run.codigoVeiculo(40, 1, c.plate), c.vehicle)
            << static_cast<int>(c.importer) << " " << c.plate;
        const RowSet& log = run.log().rows();
        // A found vehicle leaves no row, an unknown one exactly one.
        ASSERT_EQ(log.rowCount(), c.vehicle ? 0 : 1) << c.plate;
        if (c.vehicle == 0) {
            EXPECT_EQ(log.value(0, "DESCRICAO_INCONSISTENCIA"), Value("Veículo não cadastrado."));
            // The order is 0 because the message concerns the whole manifest, here 40, and not one
            // of its orders.
            EXPECT_EQ(log.value(0, "SEQUENCIAL_PEDIDO"), Value(0.0));
            EXPECT_EQ(log.value(0, "SEQUENCIAL_ROMANEIO"), Value(40.0));
            EXPECT_EQ(run.rejections(), 0) << "an unknown vehicle alone rejects nothing";
        }
    }
}

// The limit counts characters, not bytes. After 240 x's there is room for ten ã, which take two
// bytes each in UTF-8, so the kept text is 260 bytes long; a cut at 250 bytes would have left
// five.
TEST_F(ReturnRules, InconsistencyListCutsMessagesTo250Characters) {
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Roadnet, 1);
    const std::string long_text = std::string(240, 'x') + "ãããããããããããããããããããã";
    run.registraInconsistencia(1, 0, long_text, 1, "ABC");
    EXPECT_EQ(run.log().rows().value(0, "DESCRICAO_INCONSISTENCIA"),
              Value(std::string(240, 'x') + "ãããããããããã"));
    // The window shows three columns although a log row holds more, such as its id, the manifest
    // and the company.
    const auto columns = InconsistencyLog::columns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].caption, "Pedido");
    EXPECT_EQ(columns[1].caption, "Placa");
    EXPECT_EQ(columns[2].caption, "Mensagem");
    EXPECT_STREQ(inconsistencyCaption(Importer::PathFind), "Importação Pathfind Inconsistências");
    EXPECT_STREQ(inconsistencyCaption(Importer::Roadnet), "Importação Roadnet Inconsistências");
    EXPECT_STREQ(inconsistencyCaption(Importer::Visilog), "Importação de Rotas Visilog");
}

// Follows one accepted run through everything it leaves behind: return record, stored file,
// manifest defaults, staged manifest number and loading order.
TEST_F(ReturnRules, AcceptedRunCommitsStoresTheFileAndRenumbers) {
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Roadnet, 1);
    // A line break and a byte that is not valid UTF-8 on its own show that the file is stored byte
    // for byte, without conversion.
    const Bytes bytes = {'a', '\r', '\n', 0xe7};
    // The first lambda supplies the file's name and bytes, the second does the inserts. For an
    // accepted run the returned value is the id of the return record.
    const double id = run.execute(
        [&] {
            return ReturnRun::Source{"rotas.txt", bytes};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(manifest(300));
            // Order 102 is accepted before 101 on purpose: the final numbers then cannot come from
            // the order of insertion.
            accept(r, 300, 102, "ABC1234");
            accept(r, 300, 101, "ABC1234");
            // The value 9 is only a sort key. It puts 102 behind 101, and the renumbering turns it
            // into 2.
            db().execute("UPDATE zenta_ven.retorno_roteirizador_pedido SET ordem_carregamento "
                         "= 9 WHERE sequencial_pedido = 102");
        });
    EXPECT_GT(id, 0);
    // The whole list is compared, so an additional message would fail the test too.
    EXPECT_EQ(m_ui.messages(), (std::vector<Message>{{MessageKind::Information,
                                                      "Arquivo importado com sucesso!", ""}}));
    const Result record = db().query("select * from zenta_ven.retorno_roteirizador");
    ASSERT_EQ(record.rowCount(), 1);
    EXPECT_EQ(record.value(0, "id_retorno_roteirizador"), Value(id));
    EXPECT_EQ(record.text(0, "nome_arquivo"), "rotas.txt");
    EXPECT_EQ(record.text(0, "situacao"), "F");
    EXPECT_EQ(*record.value(0, "arquivo").bytes(), bytes);
    EXPECT_EQ(record.value(0, "codigo_empresa"), Value(1LL));
    // Key 2 holds the run's manifests; the host renumbered their orders by loading order.
    EXPECT_EQ(scalar("select numero from zenta.clausula_in where chave = 2"), Value(300.0));
    // Joins order and loading number into one text, so a single comparison covers both rows.
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento, ',' "
                     "order by sequencial_pedido) from zenta_ven.pedido "
                     "where sequencial_romaneio = 300"),
              Value("101:1,102:2"));
    const Result m = db().query("select * from zenta_ven.romaneio");
    ASSERT_EQ(m.rowCount(), 1);
    // Includes the columns NewManifest was not given here, to pin their defaults. The plate text
    // stays null because the manifest has a vehicle code.
    const std::pair<const char*, Value> expected[] = {
        {"codigo_empresa", 1LL},
        {"exportacao", 0.0},
        {"tipo_transporte", "PR"},
        {"expedido", 0.0},
        {"liberado", 1.0},
        {"valor_frete", 0.0},
        {"local_expedicao", "L"},
        {"possui_romaneio_transbordo", 0.0},
        {"codigo_modalidade_frete", "7"},
        {"frete", "E"},
        {"km_final", 10.0},
        {"km_inicial", 0.0},
        {"vale", 0.0},
        {"expedicao_palm", 0.0},
        {"usuario_visto", "POSTGRES"},
        {"codigo_veiculo", 1.0},
        {"valor_pedagio", 0.0},
        {"placa_veiculo", Value()},
        {"cross_docking", 0.0},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(m.value(0, column), value) << column;
    // The two dates are compared with each other because they come from the time of the run and
    // have no fixed value.
    EXPECT_EQ(m.value(0, "data"), m.value(0, "data_saida"));
}

// After the commit the manifests exist: a step that fails then is told as a warning naming it,
// and the import counts as done (a second import of the file would be refused).
TEST_F(ReturnRules, FollowUpFailureAfterCommitIsAWarningAndTheImportIsDone) {
    // The trigger fires on UPDATE only. The return record can therefore be inserted and committed,
    // and the failure hits the later step that stores the file in it.
    db().execute(R"SQL(
CREATE FUNCTION zenta_ven.recusa_arquivo() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'sem espaço para o arquivo';
END $$)SQL");
    db().execute("CREATE TRIGGER recusa_arquivo BEFORE UPDATE ON zenta_ven.retorno_roteirizador "
                 "FOR EACH ROW EXECUTE FUNCTION zenta_ven.recusa_arquivo()");
    // Replaces the host's renumbering with one that fails, so that both steps after the commit go
    // wrong in the same run.
    db().execute(R"SQL(
CREATE OR REPLACE PROCEDURE pkg_romaneio.ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'romaneio % bloqueado', p_sequencial_romaneio;
END $$)SQL");
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Roadnet, 1);
    const double id = run.execute(
        [&] {
            return ReturnRun::Source{"rotas.txt", Bytes{'a'}};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(manifest(303));
            accept(r, 303, 101, "ABC1234");
        });
    // The result is still the id, so a caller treats the import as accepted.
    EXPECT_GT(id, 0);
    // One warning takes the place of the success message and names both failures, which shows that
    // the renumbering is still tried after the file could not be stored. It quotes the database's
    // texts "sem espaço para o arquivo" and "romaneio 303 bloqueado".
    EXPECT_EQ(
        m_ui.messages(),
        (std::vector<Message>{
            {MessageKind::Warning,
             "O arquivo foi importado e os romaneios foram criados (retorno " + formatNumber(id) +
                 ").\nNão foi possível guardar o arquivo junto ao retorno: sem espaço para "
                 "o arquivo\nNão foi possível ajustar a ordem de carregamento dos pedidos: "
                 "romaneio 303 bloqueado",
             ""}}));
    // Manifest and return record stay, since the failures came too late to undo them.
    EXPECT_EQ(count("zenta_ven.romaneio"), 1);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 1);
}

TEST_F(ReturnRules, RejectedRunRollsEverythingBackAndJoinsAnOpenTransaction) {
    // Opens a transaction before the run with an unrelated change in it, to make visible what the
    // run's rollback does to work already pending.
    db().begin();
    db().execute("UPDATE zenta_fin.cliente SET razao_social = 'mudou' WHERE codigo_cliente = 10");
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::PathFind, 1);
    const double result = run.execute(
        [&] {
            return ReturnRun::Source{"r.txt", Bytes{'x'}};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(manifest(301));
            accept(r, 301, 101, "ABC-1234");
            // One bad order beside an accepted one is enough: for PathFind the import is all or
            // nothing.
            EXPECT_TRUE(r.pedidoRejeitado(301, 105, 1, "ABC-1234"));
        });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(db().inTransaction()) << "the run's rollback ends the joined transaction";
    EXPECT_EQ(m_ui.messages(),
              (std::vector<Message>{{MessageKind::Error,
                                     "Os pedidos listados não foram importados, existe(m) "
                                     "inconsistência(s) nos dados! Favor verique.",
                                     ""}}));
    // The customer has its fixture name again, so the pending change was lost with the import.
    // Callers must not start a run while they hold uncommitted work they want to keep.
    EXPECT_EQ(scalar("select razao_social from zenta_fin.cliente where codigo_cliente = 10"),
              Value("Cliente Dez"));
    // The staging table is included: the id staged for the rejected order goes with the rollback
    // as well.
    for (const char* table : {"zenta_ven.retorno_roteirizador", "zenta_ven.romaneio",
                              "zenta_ven.retorno_roteirizador_pedido",
                              "zenta_ven.retorno_roteirizador_inconsis", "zenta.clausula_in"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_TRUE(scalar("select sequencial_romaneio from zenta_ven.pedido "
                       "where sequencial_pedido = 101")
                    .isNull());
    // The log lives in memory and outlasts the rollback, which is what allows the window to list
    // the rejected orders afterwards.
    EXPECT_EQ(run.log().rows().rowCount(), 1);
}

// An exception from the import step does not leave execute. It becomes -1 and, for an ordinary
// error, a message carrying its text.
TEST_F(ReturnRules, ErrorRollsBackWithItsTextAndMinusOne) {
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Roadnet, 1);
    const double result = run.execute(
        [&] {
            return ReturnRun::Source{"r.txt", Bytes{}};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(manifest(302));
            accept(r, 302, 101, "ABC1234");
            // Thrown after the inserts, so that there is something to roll back.
            throw std::runtime_error("falhou aqui");
        });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{
                                  "Não foi possível importar o arquivo. Ocorreu o seguinte erro: "
                                  "falhou aqui"}));
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 0);
    // An aborted run has said why already.
    m_ui.clear();
    // SilentCancel takes the same way out with -1 but shows nothing.
    ReturnRun aborted(db(), m_ui, m_services.clock(), Importer::Roadnet, 1);
    EXPECT_EQ(aborted.execute([&] { return ReturnRun::Source{}; },
                              [&](ReturnRun&) { throw SilentCancel(); }),
              -1);
    EXPECT_TRUE(m_ui.messages().empty());
}

// In check mode the import step really runs, inserts included, and is then undone. The summary is
// what remains of it.
TEST_F(ReturnRules, CheckModeAlwaysRollsBackAndAnnouncesNoSuccess) {
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Roadnet, 1, RunMode::Check);
    const double id = run.execute(
        [&] {
            return ReturnRun::Source{"r.txt", Bytes{'x'}};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(manifest(303));
            accept(r, 303, 101, "ABC1234");
        });
    // The id is positive as for a real import, but its record is gone after the rollback and must
    // not be looked up.
    EXPECT_GT(id, 0);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(count("zenta_ven.romaneio"), 0);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador"), 0);
    // The summary is kept in memory, so it still lists the manifest and the order link that no
    // longer exist in the database.
    ASSERT_EQ(run.summary().manifests.size(), 1u);
    ASSERT_EQ(run.summary().links.size(), 1u);
    EXPECT_EQ(run.summary().links[0].romaneio, 303);
    EXPECT_EQ(run.summary().links[0].pedido, 101);
}

// Visilog differs from the two file importers: rejected orders do not undo the accepted ones, and
// the inconsistencies are stored with them.
TEST_F(ReturnRules, VisilogCommitsAcceptedOrdersWithStoredInconsistencies) {
    ReturnRun run(db(), m_ui, m_services.clock(), Importer::Visilog, 1);
    // With vehicle 0 the manifest carries its plate as text, and transport type, freight and toll
    // are replaced to cover values other than the helper's.
    NewManifest m = manifest(304, 0);
    m.tipoTransporte = "TE";
    m.frete = Value();
    m.valorPedagio = Value();
    m.placaVeiculo = "ABC1234";
    const double result = run.execute(
        [&] {
            // There is no file behind a web answer. The empty content ends up as a null column, as
            // checked below, not as an empty one.
            return ReturnRun::Source{"WSVisilog.txt", {}};
        },
        [&](ReturnRun& r) {
            r.insereRomaneio(m);
            accept(r, 304, 101, "ABC1234");
            // Rejected in the order 201, 105, so that the list read back as 105, 201 proves the
            // sorting.
            r.pedidoRejeitado(304, 201, 1, "ABC1234");
            r.pedidoRejeitado(304, 105, 1, "ABC1234");
        });
    // Here 0 only says that something was rejected. The manifest below was committed all the same,
    // so this result must not be read as "nothing imported".
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count("zenta_ven.romaneio"), 1);
    EXPECT_EQ(count("zenta_ven.retorno_roteirizador_inconsis"), 2);
    EXPECT_TRUE(scalar("select arquivo from zenta_ven.retorno_roteirizador").isNull());
    // The list is read back from the table, ordered by order.
    const RowSet& log = run.log().rows();
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.value(0, "SEQUENCIAL_PEDIDO"), Value(105.0));
    EXPECT_EQ(log.value(1, "SEQUENCIAL_PEDIDO"), Value(201.0));
    // The argument of count is placed after FROM, so a where clause can follow the table name.
    EXPECT_EQ(count("zenta.clausula_in where chave = 2"), 0) << "Visilog stages no manifests";
}

// Calls the host's procedure directly, without a run, to fix its rules on gaps, nulls and other
// manifests.
TEST_F(ReturnRules, HostRenumbersAManifestsOrdersOneToN) {
    // Order 102 sorts by 10, order 103 by the 20 of its return row because its own number is null,
    // and order 101 by 30, giving loading numbers 1, 2, 3. The missing delivery numbers run the
    // other way: 3, 2, 1. Order 104 belongs to manifest 61 and keeps 5/5.
    m_host.run(R"SQL(
INSERT INTO zenta_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (60, 1), (61, 1);
UPDATE zenta_ven.pedido SET sequencial_romaneio = 60, ordem_carregamento = 30,
       ordem_entrega = NULL WHERE sequencial_pedido = 101;
UPDATE zenta_ven.pedido SET sequencial_romaneio = 60, ordem_carregamento = 10,
       ordem_entrega = NULL WHERE sequencial_pedido = 102;
UPDATE zenta_ven.pedido SET sequencial_romaneio = 60, ordem_carregamento = NULL,
       ordem_entrega = NULL WHERE sequencial_pedido = 103;
UPDATE zenta_ven.pedido SET sequencial_romaneio = 61, ordem_carregamento = 5,
       ordem_entrega = 5 WHERE sequencial_pedido = 104;
INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa)
    VALUES (1, 1);
INSERT INTO zenta_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador_pedido, id_retorno_roteirizador, sequencial_pedido,
     ordem_carregamento) VALUES (1, 1, 103, 20);
CALL pkg_romaneio.ajusta_sequencia_pedidos(60);
)SQL");
    EXPECT_EQ(scalar("select string_agg(sequencial_pedido || ':' || ordem_carregamento || '/' || "
                     "ordem_entrega, ',' order by sequencial_pedido) from zenta_ven.pedido "
                     "where sequencial_romaneio is not null"),
              Value("101:3/1,102:1/3,103:2/2,104:5/5"));
}

// The undo is all or nothing: it either records why it refuses or removes the return with its
// manifests and expenses.
TEST_F(ReturnRules, HostUndoRefusesWhileLoadingOrDispatchedAndUndoesOtherwise) {
    // Return 5 covers two manifests with one obstacle each. Manifest 70 is marked as dispatched,
    // and manifest 71 holds order 102, whose item 2 already has a lot, which counts as loading
    // started.
    m_host.run(R"SQL(
INSERT INTO zenta_ven.produto (sequencial_produto, codigo_produto, descricao)
    VALUES (1, 'P1', 'PRODUTO');
INSERT INTO zenta_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)
    VALUES (1, 101, 1), (2, 102, 1);
INSERT INTO zenta_ven.romaneio (sequencial_romaneio, codigo_empresa, expedido)
    VALUES (70, 1, 0), (71, 1, 0);
UPDATE zenta_ven.pedido SET sequencial_romaneio = 70, ordem_carregamento = 1,
       usuario_inclusao_romaneio = 'X' WHERE sequencial_pedido = 101;
UPDATE zenta_ven.pedido SET sequencial_romaneio = 71, ordem_carregamento = 1
 WHERE sequencial_pedido = 102;
INSERT INTO zenta_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa)
    VALUES (5, 1);
INSERT INTO zenta_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador_pedido, id_retorno_roteirizador, sequencial_pedido)
    VALUES (1, 5, 101), (2, 5, 102);
INSERT INTO zenta_fro.lancamento_despesa (sequencial_controle, codigo_equipamento,
                                          sequencial_romaneio) VALUES (1, 1, 70);
INSERT INTO zenta_fro.item_lancamento_despesa (sequencial_item_lancamento, sequencial_controle,
                                               sequencial_tipo_despesa) VALUES (1, 1, 9);
INSERT INTO zenta_ven.item_pedido_lote (sequencial_item_pedido, lote) VALUES (2, 'L1');
UPDATE zenta_ven.romaneio SET expedido = 1 WHERE sequencial_romaneio = 70;
)SQL");
    // The procedure takes its argument by name and reports a refusal in the return's own row, not
    // as an exception, so a caller has to read that column.
    const auto undo = [&] {
        db().execute("CALL pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => :id)",
                     {{"id", 5}});
    };
    undo();
    // One line per manifest: the check goes on after the first obstacle, so the user sees every
    // reason at once.
    EXPECT_EQ(scalar("select inconsistencias from zenta_ven.retorno_roteirizador"),
              Value("O romaneio 70 já foi expedido: o retorno não pode ser desfeito.\n"
                    "O romaneio 71 está com o carregamento iniciado: o retorno não pode ser "
                    "desfeito."));
    // A refused undo leaves both manifests in place.
    EXPECT_EQ(count("zenta_ven.romaneio"), 2);

    // Removes both obstacles, after which the same call goes through.
    m_host.run(
        "UPDATE zenta_ven.romaneio SET expedido = 0; DELETE FROM zenta_ven.item_pedido_lote");
    undo();
    for (const char* table : {"zenta_ven.retorno_roteirizador",
                              "zenta_ven.retorno_roteirizador_pedido", "zenta_ven.romaneio",
                              "zenta_fro.lancamento_despesa", "zenta_fro.item_lancamento_despesa"})
        EXPECT_EQ(count(table), 0) << table;
    // The orders themselves survive. Only their manifest link, loading number and inclusion user
    // are emptied, so they can be imported again.
    EXPECT_EQ(count("zenta_ven.pedido where sequencial_romaneio is not null or "
                    "ordem_carregamento is not null or usuario_inclusao_romaneio is not null"),
              0);
    undo(); // a return that no longer exists: nothing to do, no error
}

} // namespace
} // namespace zenta::returns
