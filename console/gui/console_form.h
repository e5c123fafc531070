#pragma once
// The routing-integration console window.

#include "host/core/database.h"
#include "host/core/settings.h"
#include "host/gui/base_forms.h"

namespace zenta {

class TF_IntegracaoPedidosRoteirizacao : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_IntegracaoPedidosRoteirizacao(Database& db, const Settings& settings,
                                     QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();

private:
    Database& m_db;
    const Settings& m_settings;
};

} // namespace zenta
