/*
 * Shows the health of the integrations, their logged exchanges and the SEFAZ answers, and lets the
 * user mark exchanges as resolved or send one again. The constructor builds the widgets and then
 * runs the first search; later searches come from the button or follow one of the two actions, and
 * reload all three parts through B_LocalizarClick. Row r of the exchange grid stands for
 * m_exchanges[r], so the texts shown and both actions depend on the grid and that list being
 * refilled together. Searches leave the message bodies out, and they are read when a row is shown.
 */
#include "monitoring/gui/integracoes_window.h"

#include "monitoring/gui/monitoring_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zenta::monitoring {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Both conversions carry the calendar day alone; a time of day in the DateTime is lost.
QDate qdate(const DateTime& date) { return QDate(date.year(), date.month(), date.day()); }
DateTime fromQDate(const QDate& date) {
    return DateTime::fromParts(date.year(), date.month(), date.day());
}

// Green leaves the switch and shares the final return with a value outside the enumerators.
const char* tileColour(HealthColour colour) {
    switch (colour) {
    case HealthColour::Red:
        return "#f4c7c3";
    case HealthColour::Amber:
        return "#fce8b2";
    case HealthColour::Green:
        break;
    }
    return "#b7e1cd";
}

// The table starts without rows, so callers set the row count before calling setRow. The parent
// owns it.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& columns) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Cells go in column order and the table takes ownership of the items, deleting those they
// replace. Fewer cells than columns would leave the rest without an item.
void setRow(QTableWidget* table, int row, const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c)
        table->setItem(row, static_cast<int>(c), new QTableWidgetItem(qt(cells[c])));
}

} // namespace

TF_Integracoes::TF_Integracoes(Database& db, HttpClient& http, Clock& clock,
                               const Settings& settings, int company, QWidget* parent)
    : TF_Single_Form5(parent), m_db(db), m_http(http), m_clock(clock), m_settings(settings),
      m_log(db, company) {
    setObjectName("TF_Integracoes");
    setWindowTitle(QString::fromUtf8("Integrações"));

    auto* strip = new QGroupBox(QString::fromUtf8("Saúde das integrações"), this);
    strip->setObjectName("pnlSaude");
    m_tiles = new QHBoxLayout(strip);

    auto* filters = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* filterLayout = new QHBoxLayout(filters);
    const auto label = [&](const char* caption) {
        filterLayout->addWidget(new QLabel(QString::fromUtf8(caption), filters));
    };
    label("Plataforma:");
    m_cmbPlataforma = new QComboBox(filters);
    m_cmbPlataforma->setObjectName("cmbPlataforma");
    // -1 stands for no platform filter; fillExchanges applies the filter only to values from 0 up.
    m_cmbPlataforma->addItem(QStringLiteral("<Todas>"), -1);
    // The item carries the platform's number, not the API's id, so two APIs of one platform would
    // filter alike.
    for (const IntegrationApi& api : m_log.apis())
        m_cmbPlataforma->addItem(qt(std::string(platformName(api.platform)) + " - " + api.nome),
                                 static_cast<int>(api.platform));
    filterLayout->addWidget(m_cmbPlataforma);
    label("Recurso:");
    m_edtRecurso = new QLineEdit(filters);
    m_edtRecurso->setObjectName("edtRecurso");
    filterLayout->addWidget(m_edtRecurso);
    label("Período:");
    // One reading of the clock gives both ends of the period. If kDaysShown were 7 and today the
    // 10th, it would run from the 3rd to the 10th.
    const DateTime today = clock.localNow().date();
    m_edtDataInicial = new QDateEdit(qdate(today.addDays(-kDaysShown)), filters);
    m_edtDataInicial->setObjectName("edtDataInicial");
    m_edtDataInicial->setCalendarPopup(true);
    filterLayout->addWidget(m_edtDataInicial);
    m_edtDataFinal = new QDateEdit(qdate(today), filters);
    m_edtDataFinal->setObjectName("edtDataFinal");
    m_edtDataFinal->setCalendarPopup(true);
    filterLayout->addWidget(m_edtDataFinal);
    label("Chave:");
    m_edtChave = new QLineEdit(filters);
    m_edtChave->setObjectName("edtChave");
    filterLayout->addWidget(m_edtChave);
    m_chkAguardando = new QCheckBox(QString::fromUtf8("Somente aguardando atenção"), filters);
    m_chkAguardando->setObjectName("chkAguardando");
    filterLayout->addWidget(m_chkAguardando);
    auto* localizar = new QPushButton(QStringLiteral("&Localizar"), filters);
    localizar->setObjectName("B_Localizar");
    filterLayout->addWidget(localizar);
    connect(localizar, &QPushButton::clicked, this, [this] { B_LocalizarClick(); });

    auto* pages = new QTabWidget(this);
    pages->setObjectName("pgIntegracoes");

    auto* trocas = new QWidget(pages);
    trocas->setObjectName("tabTrocas");
    auto* trocasLayout = new QVBoxLayout(trocas);
    m_gridTrocas =
        grid(trocas, "gridTrocas",
             {QStringLiteral("Id"), QStringLiteral("Momento"), QString::fromUtf8("Integração"),
              QStringLiteral("Recurso"), QString::fromUtf8("Descrição"), QStringLiteral("Chave"),
              QString::fromUtf8("Situação"), QStringLiteral("Resolvido por")});
    // Several rows can be selected because marking as resolved works on the whole selection, while
    // the texts and resending use a single row.
    m_gridTrocas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both signals are needed, since the row shown depends on the selection and on the cursor. The
    // grid has no rows until the first search, so neither fires before the memos and buttons that
    // showCurrent writes to exist.
    connect(m_gridTrocas, &QTableWidget::itemSelectionChanged, this, [this] { showCurrent(); });
    connect(m_gridTrocas, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    auto* texts = new QSplitter(trocas);
    m_memoEnvio = new QPlainTextEdit(texts);
    m_memoEnvio->setObjectName("memoEnvio");
    m_memoEnvio->setReadOnly(true);
    m_memoRetorno = new QPlainTextEdit(texts);
    m_memoRetorno->setObjectName("memoRetorno");
    m_memoRetorno->setReadOnly(true);
    auto* actions = new QHBoxLayout();
    m_btnMarcar = new QPushButton(QStringLiteral("Marcar como resolvido"), trocas);
    m_btnMarcar->setObjectName("btnMarcarResolvido");
    connect(m_btnMarcar, &QPushButton::clicked, this, [this] { btnMarcarResolvidoClick(); });
    m_btnReenviar = new QPushButton(QStringLiteral("Reenviar"), trocas);
    m_btnReenviar->setObjectName("btnReenviar");
    m_btnReenviar->setEnabled(false);
    connect(m_btnReenviar, &QPushButton::clicked, this, [this] { btnReenviarClick(); });
    actions->addWidget(m_btnMarcar);
    actions->addWidget(m_btnReenviar);
    actions->addStretch();
    m_memoReenvio = new QTextEdit(trocas);
    m_memoReenvio->setObjectName("memoReenvio");
    m_memoReenvio->setReadOnly(true);
    m_memoReenvio->setMaximumHeight(120);
    trocasLayout->addWidget(m_gridTrocas, 3);
    trocasLayout->addWidget(texts, 2);
    trocasLayout->addLayout(actions);
    trocasLayout->addWidget(m_memoReenvio);
    pages->addTab(trocas, QStringLiteral("Trocas"));

    auto* consultas = new QWidget(pages);
    consultas->setObjectName("tabConsultasSefaz");
    auto* consultasLayout = new QVBoxLayout(consultas);
    m_gridConsultas =
        grid(consultas, "gridConsultas",
             {QStringLiteral("Data"), QStringLiteral("Pedido"), QStringLiteral("Cliente"),
              QString::fromUtf8("Situação"), QStringLiteral("Motivo")});
    consultasLayout->addWidget(m_gridConsultas);
    pages->addTab(consultas, QStringLiteral("Consultas SEFAZ"));

    body()->addWidget(strip);
    body()->addWidget(filters);
    body()->addWidget(pages, 1);
    resize(1100, 700);

    // One log on the memo serves every resend of this window, so the memo has to exist first.
    m_reenvioLog = std::make_unique<MemoLog>(m_memoReenvio);
    // Comes last because the search reads the filters and fills the tiles, both grids and the
    // memos.
    B_LocalizarClick();
}

TF_Integracoes::~TF_Integracoes() = default;

// Refilling replaces m_exchanges, so row numbers and references taken from it before this call no
// longer hold.
void TF_Integracoes::B_LocalizarClick() {
    fillHealth();
    fillExchanges();
    fillTaxAnswers();
}

void TF_Integracoes::fillHealth() {
    // A layout item does not own its widget, so both are deleted. The trailing stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = m_tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DateTime now = m_clock.localNow();
    for (const ApiHealth& h : m_log.health(now, HealthOptions::from(m_settings))) {
        auto* tile = new QFrame(m_tiles->parentWidget());
        tile->setObjectName(qt("tileApi" + formatNumber(h.api.idApi)));
        tile->setFrameShape(QFrame::StyledPanel);
        tile->setProperty("saude", healthColourName(h.colour));
        // The selector names this one tile because QLabel is itself a QFrame: a plain QFrame rule
        // would also paint the caption. A green tile called tileApi3 gets "QFrame#tileApi3 {
        // background: #b7e1cd; }".
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }")
                                .arg(tile->objectName(), tileColour(h.colour)));
        auto* layout = new QVBoxLayout(tile);
        std::string text =
            std::string(platformName(h.api.platform)) + " - " + h.api.nome + "\n" + h.api.url +
            "\nÚltimo sucesso: " +
            (h.lastSuccess ? momentText(h.lastSuccess) + " (" + howLongAgo(h.lastSuccess, now) + ")"
                           : "nunca");
        if (h.lastFailure)
            text += "\nÚltima falha: " + momentText(h.lastFailure) + ", " + h.lastFailureResource +
                    ", " + h.lastFailureSituacao + ", " + h.lastFailureIdentificador;
        else
            text += "\nÚltima falha: nenhuma";
        text += "\nFalhas nas últimas horas: " + std::to_string(h.failuresInWindow) +
                "\nAguardando atenção: " + std::to_string(h.awaiting);
        auto* caption = new QLabel(qt(text), tile);
        caption->setObjectName("lblSaude");
        layout->addWidget(caption);
        m_tiles->addWidget(tile);
    }
    // The loop above removed the old stretch with the tiles, so it is added again to keep them
    // packed at the start of the strip.
    m_tiles->addStretch();
}

void TF_Integracoes::fillExchanges() {
    ExchangeFilter filter;
    const int platform = m_cmbPlataforma->currentData().toInt();
    // Left unset for "<Todas>", so the search is not narrowed by platform.
    if (platform >= 0)
        filter.platform = static_cast<Platform>(platform);
    filter.resource = m_edtRecurso->text().toStdString();
    filter.from = fromQDate(m_edtDataInicial->date());
    filter.to = fromQDate(m_edtDataFinal->date());
    filter.key = m_edtChave->text().toStdString();
    filter.onlyAwaiting = m_chkAguardando->isChecked();
    filter.limit = kExchangesShown;
    filter.withBodies = false; // read for the row shown
    // The list is replaced before the grid changes, so a selection signal raised meanwhile meets
    // the new list and the bounds check in showCurrent.
    m_exchanges = m_log.exchanges(filter);
    m_gridTrocas->clearContents();
    m_gridTrocas->setRowCount(static_cast<int>(m_exchanges.size()));
    for (std::size_t r = 0; r < m_exchanges.size(); ++r) {
        const LoggedExchange& e = m_exchanges[r];
        setRow(m_gridTrocas, static_cast<int>(r),
               {formatNumber(e.id), e.timestampLog, e.integracao, e.resource, e.identificador,
                e.chave, e.situacao,
                e.resolvidoPor.empty() ? "" : e.resolvidoPor + " " + momentText(e.resolvidoEm)});
        // setRow has just filled all eight columns, so item() is not null here. A column added to
        // the grid without its cell would break this.
        if (e.awaiting)
            for (int c = 0; c < m_gridTrocas->columnCount(); ++c)
                m_gridTrocas->item(static_cast<int>(r), c)->setForeground(Qt::red);
    }
    // Called explicitly because refilling need not raise a selection signal; with nothing selected
    // it empties the texts and disables both buttons.
    showCurrent();
}

// Only the period applies here; the platform, resource, key and awaiting filters do not narrow
// these answers.
void TF_Integracoes::fillTaxAnswers() {
    const auto answers =
        m_log.taxAnswers(fromQDate(m_edtDataInicial->date()), fromQDate(m_edtDataFinal->date()));
    m_gridConsultas->clearContents();
    m_gridConsultas->setRowCount(static_cast<int>(answers.size()));
    for (std::size_t r = 0; r < answers.size(); ++r) {
        const TaxAnswer& a = answers[r];
        // In this mask mm is the month and nn the minutes: 14:05:09 on 10 March 2026 reads
        // 10/03/2026 14:05:09.
        setRow(m_gridConsultas, static_cast<int>(r),
               {a.data.format("dd/mm/yyyy hh:nn:ss"), formatNumber(a.pedido),
                formatNumber(a.cliente), a.situacao, a.motivo});
    }
}

// Qt does not promise the rows in grid order, so they are sorted: clicking row 5 and then row 2
// gives {2, 5}. currentRow relies on this to take the topmost one.
std::vector<int> TF_Integracoes::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_gridTrocas->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row under the cursor when it is selected, else the first selected one.
int TF_Integracoes::currentRow() const {
    const std::vector<int> selected = selectedRows();
    if (selected.empty())
        return -1;
    // Ctrl+click can deselect the row the cursor stays on. With rows 2 and 5 selected and the
    // cursor on 5 the result is 5; once 5 is deselected it is 2.
    const int row = m_gridTrocas->currentRow();
    return std::find(selected.begin(), selected.end(), row) != selected.end() ? row
                                                                              : selected.front();
}

void TF_Integracoes::showCurrent() {
    const int row = currentRow();
    const bool valid = row >= 0 && row < static_cast<int>(m_exchanges.size());
    // Fills the bodies into the list's own entry, so a later resend of this row copies them too.
    if (valid)
        m_log.readBodies(m_exchanges[row]);
    m_memoEnvio->setPlainText(valid ? qt(m_log.shown(m_exchanges[row].request)) : QString());
    m_memoRetorno->setPlainText(valid ? qt(m_log.shown(m_exchanges[row].answer)) : QString());
    // Resending needs a target for this exchange, whereas marking is enabled for any valid row and
    // sorts out the awaiting ones when clicked.
    const bool resend = valid && m_log.resendTarget(m_exchanges[row]).has_value();
    m_btnReenviar->setEnabled(resend);
    m_btnMarcar->setEnabled(valid);
}

// Takes the whole selection but skips rows not awaiting attention: three selected with two
// awaiting resolve two ids. With none left it returns without searching again.
void TF_Integracoes::btnMarcarResolvidoClick() {
    std::vector<double> ids;
    for (int row : selectedRows())
        if (row < static_cast<int>(m_exchanges.size()) && m_exchanges[row].awaiting)
            ids.push_back(m_exchanges[row].id);
    if (ids.empty())
        return;
    m_log.resolve(ids);
    B_LocalizarClick();
}

void TF_Integracoes::btnReenviarClick() {
    const int row = currentRow();
    if (row < 0 || row >= static_cast<int>(m_exchanges.size()))
        return;
    // A copy, so the exchange stays intact whatever happens to m_exchanges before the resend ends.
    const LoggedExchange exchange = m_exchanges[row];
    const auto target = m_log.resendTarget(exchange);
    if (!target)
        return;
    // The memo thus holds the messages of the latest resend alone.
    m_memoReenvio->clear();
    // The form lives for this one resend and writes to the window's log.
    MonitoringForm form(MonitoringServices{m_db, m_http, m_clock, m_settings, *m_reenvioLog});
    m_log.resend(exchange, *target, form);
    // The result of the resend is not examined; the search follows whether or not it succeeded,
    // unless it throws.
    B_LocalizarClick();
}

} // namespace zenta::monitoring
