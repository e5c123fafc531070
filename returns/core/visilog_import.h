#pragma once
// The Visilog route import (TF_ImportacaoVisilogRotas): the routes of the Visilog route
// service's answer become load manifests of the company with their orders linked. Unlike the
// file imports it keeps what is valid: accepted orders and the stored inconsistencies of the
// rejected ones are committed together.

#include "returns/core/return_parameters.h"
#include "returns/core/return_run.h"

#include <string>

namespace zenta::returns {

namespace messages {
inline constexpr const char* kPlacaNaoCadastrada = "Placa não Cadastrada para a Rota: ";
} // namespace messages

// NOME_ARQUIVO of a Visilog return record: the answer is no file of its own.
inline constexpr const char* kVisilogNomeArquivo = "WSVisilog.txt";

class VisilogImporter {
public:
    // `codigo_empresa` is the console's company: every company column and every check.
    VisilogImporter(Database& db, Ui& ui, Clock& clock, ReturnParameters parameters,
                    double codigo_empresa, RunMode mode = RunMode::Import);
    VisilogImporter(const VisilogImporter&) = delete;
    VisilogImporter& operator=(const VisilogImporter&) = delete;

    // Imports the answer text: the return's id when nothing was rejected, 0 when something was
    // (or when the text is not a JSON array: then nothing is written), -1 on error.
    double processaRetorno(const std::string& arquivoJSon);

    Importer importer() const { return Importer::Visilog; }
    // The window's list: after a committed run with rejections, the stored inconsistencies of
    // the run, by order number.
    const InconsistencyLog& inconsistencias() const { return m_log; }
    // What the last run kept: the manifests that received orders, and the links.
    const RunSummary& summary() const { return m_summary; }

private:
    Database& m_db;
    Ui& m_ui;
    Clock& m_clock;
    ReturnParameters m_parameters;
    double m_codigoEmpresa;
    RunMode m_mode;
    InconsistencyLog m_log;
    RunSummary m_summary;
};

} // namespace zenta::returns
