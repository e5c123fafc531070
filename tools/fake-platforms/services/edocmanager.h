#pragma once
// The company's fiscal-document manager ("Manager eDoc") as far as the registration query goes:
//   GET /ManagerAPIWeb/nfe/conscad?grupo=G&cnpj=C&CNPJConsCad=N&UF=U
// with Basic authentication and the headers "encode: true", "cnpj: C" and "grupo: G"; it
// answers with the SEFAZ registration record (retConsCad) as XML.
//
// Script section "edocmanager":
//   {"user": "...", "password": "...",           credentials it accepts (required)
//    "grupo": "...", "cnpj": "...",               when given, the only group and company accepted
//    "answers": [ANSWER, ...], "default": ANSWER} the default: cStat 259, not registered
// ANSWER (matched on the digits of "cnpj" and, when given, on "uf"):
//   {"cnpj": "...", "uf": "MG",
//    "registrations": [{"IE": "...", "cSit": "1", "xNome": "...", "xFant": "...", "xLgr": "...",
//                       "nro": "...", "xCpl": "...", "xBairro": "...", "cMun": "...",
//                       "xMun": "...", "CEP": "...", "xRegApur": "...", "CNAE": "..."}, ...],
//    "cStat": "...", "xMotivo": "...",  status of the answer (111 for one registration, 112 for
//                                       several, 259 for none, unless given)
//    "exception": "text",               answers "EspdManNFeException: text" instead
//    "body": "...",                     answers this text as it stands instead
//    "filler": N,                       adds an XML comment of N characters (long answers)
//    "delay_ms": N, "http_status": N}

#include "tools/fake-platforms/fake_platforms.h"

namespace zenta::fake {

std::unique_ptr<FakeService> makeEDocManagerService();

// "Basic " + base64("user:password"), as a client sends it.
std::string basicAuthorization(const std::string& user, const std::string& password);

} // namespace zenta::fake
