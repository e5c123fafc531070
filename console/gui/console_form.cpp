#include "console/gui/console_form.h"

namespace zenta {

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(Database& db,
                                                                   const Settings& settings,
                                                                   QWidget* parent)
    : TF_Single_Form5(parent), m_db(db), m_settings(settings) {
    setObjectName("F_IntegracaoPedidosRoteirizacao");
    setWindowTitle(QStringLiteral("Integração Roteirização"));
    FormCreate();
}

void TF_IntegracaoPedidosRoteirizacao::FormCreate() {}
void TF_IntegracaoPedidosRoteirizacao::FormShow() {}

} // namespace zenta
