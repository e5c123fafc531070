#pragma once
// The Visilog route service (SOAP 1.1, document/literal) as far as getRotasPer goes:
//   POST /Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx
//   SOAPAction: "NAMESPACEgetRotasPer", Content-Type: text/xml; charset=utf-8
// with <getRotasPer> in the target namespace holding SeacAut, Lote, status, codRota, dateI and
// dateF in that order. SeacAut must be the compact JSON [{"AUT_CONTA":N,"AUT_LOCAL":"…",
// "AUT_SENHA":"…","AUT_USUARIO":"…"}]. A request that breaks the contract gets a SOAP fault
// (status 500) saying why; an unknown account, local, user or password gets the result text
// "Falha na autenticação" (no success mark).
//
// Script section "visilog":
//   {"namespace": "...",                      target namespace (default "http://tempuri.org/")
//    "account": 212, "local": "001",          when given, the only ones accepted
//    "user": "...", "password": "...",        when given, the only ones accepted
//    "answers": [ANSWER, ...], "default": ANSWER}   the default answers no routes
// ANSWER (matched on "dateI" and "dateF" when given):
//   {"dateI": "dd/mm/yyyy", "dateF": "dd/mm/yyyy",
//    "routes": [...],                 result text "T" + mark + the routes as compact JSON
//    "mark": "|",                     the character after the "T" (default "|")
//    "text": "...",                   result text as it stands instead
//    "fault": "...",                  a SOAP fault with this fault string instead
//    "faultcode": "soap:Server",
//    "nesting": N,                    the result text wrapped in N nested elements
//    "delay_ms": N, "http_status": N}

#include "tools/fake-platforms/fake_platforms.h"

namespace zenta::fake {

std::unique_ptr<FakeService> makeVisilogService();

} // namespace zenta::fake
