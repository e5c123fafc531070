#pragma once
// The plug-in's process-wide state and the work behind its three entry points.

#include "host/core/value.h"

#include <functional>
#include <memory>

struct pg_conn;
class QWidget;

namespace zenta {

class TDataModule_Library;
class TF_IntegracaoPedidosRoteirizacao;
class TF_Erro;
class Clock;
class Ui;

namespace plugin {

// Library start: the application object (created when the host has none), the error handling
// and the data module.
void start();
// Attaches to the host's session; see the host contract of DBSync.
void dbSync(pg_conn* hostConnection);
// Creates the console; modal use waits for it behind the clock guard.
void openConsole(bool modal);
// Frees the global objects (the consoles stay with the application object).
void exit();

bool started();
TDataModule_Library* dataModule();
TF_Erro* errorForm();
TF_IntegracaoPedidosRoteirizacao* console();

// Seams for tests: the clocks the guard and the consoles read (the system's when null), and
// the Ui that shows the clock warning.
void setClock(Clock* clock);
void setWarningUi(Ui* ui);
// When set, a modal console is closed as soon as it shows (tests only).
void setModalProbe(std::function<void(QWidget*)> probe);

} // namespace plugin
} // namespace zenta
