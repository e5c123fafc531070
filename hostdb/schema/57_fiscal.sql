-- Fiscal documents of a load manifest, as the trip operations read them: the outgoing invoices
-- of its orders with their items, the electronic invoices (NF-e) issued for them with their
-- items, returned invoices, and the transport documents (CT-e) that carry the invoices; the
-- host's one-row configuration; and what a manifest and an order keep for the trip platforms.
--
-- An outgoing invoice belongs to one order; the manifest's invoices are those of its orders.
-- Ravex ids (ID_INTEGRACAO_MONITORAMENTO, ID_ENTREGA_MONITORAMENTO) are written by the invoiced
-- trip send and cleared by its cancellation.

------------------------------------------------------------------------------------------------
-- The host's installation-wide settings: exactly one row.
CREATE TABLE zenta.config_zenta (
    id_config_zenta numeric PRIMARY KEY DEFAULT 1 CHECK (id_config_zenta = 1),
    nome_instalacao varchar(60),
    versao_sistema  varchar(20)
);
INSERT INTO zenta.config_zenta (id_config_zenta) VALUES (1);

------------------------------------------------------------------------------------------------
-- What the trip platforms read and keep on manifests and orders.
ALTER TABLE zenta_ven.romaneio
    ADD COLUMN situacao         varchar(1),          -- 'C' cancelled
    ADD COLUMN transbordo_carga numeric DEFAULT 0;   -- 1 when the load is a transshipment
ALTER TABLE zenta_ven.pedido ADD COLUMN id_entrega_monitoramento varchar(60);  -- Ravex delivery

------------------------------------------------------------------------------------------------
-- Outgoing invoices (notas fiscais de saída), one or more per order, and their items. The
-- weights, value and volume count are the invoice's totals; UF_DESTINO is the state the goods
-- go to, which may differ from the issuing company's.
CREATE SEQUENCE zenta_mat.sq_nota_saida;
CREATE TABLE zenta_mat.nota_saida (
    sequencial_nota_saida numeric PRIMARY KEY DEFAULT nextval('zenta_mat.sq_nota_saida'),
    codigo_empresa        integer NOT NULL REFERENCES zenta_fis.empresa,
    sequencial_pedido     numeric NOT NULL REFERENCES zenta_ven.pedido,
    codigo_cliente        numeric REFERENCES zenta_fin.cliente,
    numero_nota           numeric NOT NULL,
    serie                 varchar(3),
    data_emissao          timestamp(0),
    peso_bruto            numeric,
    peso_liquido          numeric,
    valor_total           numeric,
    quantidade_volumes    numeric,
    uf_destino            varchar(2),
    situacao              varchar(1) DEFAULT 'A'   -- 'A' active, 'C' cancelled
);
CREATE INDEX nota_saida_pedido ON zenta_mat.nota_saida (sequencial_pedido);
CREATE INDEX nota_saida_cliente ON zenta_mat.nota_saida (codigo_cliente);

CREATE SEQUENCE zenta_mat.sq_item_nota_saida;
CREATE TABLE zenta_mat.item_nota_saida (
    sequencial_item_nota_saida numeric PRIMARY KEY DEFAULT nextval('zenta_mat.sq_item_nota_saida'),
    sequencial_nota_saida      numeric NOT NULL REFERENCES zenta_mat.nota_saida,
    sequencial_item_pedido     numeric REFERENCES zenta_ven.item_pedido,
    sequencial_produto         numeric NOT NULL REFERENCES zenta_ven.produto,
    quantidade                 numeric,
    valor_unitario             numeric,
    valor_total                numeric
);
CREATE INDEX item_nota_saida_nota ON zenta_mat.item_nota_saida (sequencial_nota_saida);

-- Returned invoices: goods of an outgoing invoice that came back.
CREATE SEQUENCE zenta_mat.sq_nota_devolucao;
CREATE TABLE zenta_mat.nota_devolucao (
    sequencial_nota_devolucao numeric PRIMARY KEY DEFAULT nextval('zenta_mat.sq_nota_devolucao'),
    codigo_empresa            integer NOT NULL REFERENCES zenta_fis.empresa,
    sequencial_nota_saida     numeric NOT NULL REFERENCES zenta_mat.nota_saida,
    numero_nota               numeric,
    serie                     varchar(3),
    data_emissao              timestamp(0),
    valor_total               numeric
);
CREATE INDEX nota_devolucao_nota_saida ON zenta_mat.nota_devolucao (sequencial_nota_saida);

------------------------------------------------------------------------------------------------
-- Electronic invoices issued for outgoing invoices, and their items as issued.
CREATE SEQUENCE zenta_nfe.sq_nota_fiscal;
CREATE TABLE zenta_nfe.nota_fiscal (
    id_nota_fiscal              numeric PRIMARY KEY DEFAULT nextval('zenta_nfe.sq_nota_fiscal'),
    codigo_empresa              integer NOT NULL REFERENCES zenta_fis.empresa,
    sequencial_nota_saida       numeric NOT NULL REFERENCES zenta_mat.nota_saida,
    chave_acesso                varchar(44),
    data_autorizacao            timestamp(0),
    situacao                    varchar(1) DEFAULT 'A',   -- 'A' active (authorised)
    id_integracao_monitoramento varchar(60)               -- Ravex invoice
);
CREATE INDEX nota_fiscal_nota_saida ON zenta_nfe.nota_fiscal (sequencial_nota_saida);

CREATE SEQUENCE zenta_nfe.sq_item_nota;
CREATE TABLE zenta_nfe.item_nota (
    id_item_nota                numeric PRIMARY KEY DEFAULT nextval('zenta_nfe.sq_item_nota'),
    id_nota_fiscal              numeric NOT NULL REFERENCES zenta_nfe.nota_fiscal,
    sequencial_item_nota_saida  numeric REFERENCES zenta_mat.item_nota_saida,
    sequencial_produto          numeric NOT NULL REFERENCES zenta_ven.produto,
    unidade                     varchar(6),
    valor_unitario              numeric,
    quantidade_volumes          numeric,
    id_integracao_monitoramento varchar(60)               -- Ravex invoice item
);
CREATE INDEX item_nota_nota_fiscal ON zenta_nfe.item_nota (id_nota_fiscal);

------------------------------------------------------------------------------------------------
-- Transport documents (CT-e) and the outgoing invoices each one carries.
CREATE SEQUENCE zenta_nfe.sq_cte;
CREATE TABLE zenta_nfe.cte (
    id_cte                        numeric PRIMARY KEY DEFAULT nextval('zenta_nfe.sq_cte'),
    codigo_empresa                integer NOT NULL REFERENCES zenta_fis.empresa,
    numero_documento              numeric NOT NULL,
    serie                         varchar(3),
    data_emissao                  timestamp(0),
    valor_prestacao_servico_total numeric,
    situacao                      varchar(1) DEFAULT 'A'   -- 'A' active, 'C' cancelled
);

CREATE TABLE zenta_nfe.cte_nota (
    id_cte                numeric NOT NULL REFERENCES zenta_nfe.cte,
    sequencial_nota_saida numeric NOT NULL REFERENCES zenta_mat.nota_saida,
    PRIMARY KEY (id_cte, sequencial_nota_saida)
);
CREATE INDEX cte_nota_nota_saida ON zenta_nfe.cte_nota (sequencial_nota_saida);
