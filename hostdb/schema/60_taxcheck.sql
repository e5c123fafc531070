-- Tax-registration check: the company's fiscal-document manager settings, the one-day cache of
-- registration answers, and the customer occurrences and block history the check writes.

-- How the company reaches its fiscal-document manager ("Manager eDoc"), which relays the
-- SEFAZ registration query.
CREATE TABLE zenta_nfe.parametros (
    codigo_empresa integer PRIMARY KEY REFERENCES zenta_fis.empresa,
    edoc_host      varchar(255),
    edoc_porta     numeric(5),
    edoc_grupo     varchar(60),
    edoc_usuario   varchar(60),
    edoc_senha     varchar(60)
);

-- Registration answers of the last day, by queried CNPJ and state. The lookups rely on DATA
-- holding the time the row was written.
CREATE TABLE zenta.cache_cadastro (
    cnpj varchar(20) NOT NULL,
    uf   varchar(2),
    xml  varchar(4000),
    data timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX cache_cadastro_cnpj_uf ON zenta.cache_cadastro (cnpj, uf);

-- Events in a customer's life; the registration check writes one per query with the answer.
CREATE SEQUENCE zenta_fin.sq_ocorrencia_cliente;
CREATE TABLE zenta_fin.ocorrencia_cliente (
    sequencial_ocorrencia_cliente numeric PRIMARY KEY,
    codigo_cliente                numeric NOT NULL REFERENCES zenta_fin.cliente,
    data                          timestamp(0),
    tipo_consulta                 varchar(1),
    tipo_ocorrencia               numeric,
    historico                     varchar(4000),
    data_criacao                  timestamp(0),
    usuario                       varchar(30),
    nome_arquivo                  varchar(100),
    arquivo                       text
);
CREATE INDEX ocorrencia_cliente_cliente ON zenta_fin.ocorrencia_cliente (codigo_cliente);

-- Blocks and releases of customers; 'B' rows with TIPO_MOTIVO 7 come from the registration
-- check.
CREATE SEQUENCE zenta_fin.sq_historico_bloqueio_cliente;
CREATE TABLE zenta_fin.historico_bloqueio_cliente (
    id_historico_bloqueio numeric PRIMARY KEY,
    data                  timestamp(0),
    motivo                varchar(200),
    tipo                  varchar(1),
    codigo_cliente        numeric NOT NULL REFERENCES zenta_fin.cliente,
    usuario               varchar(30),
    tipo_motivo           numeric
);
CREATE INDEX historico_bloqueio_cliente_cliente
    ON zenta_fin.historico_bloqueio_cliente (codigo_cliente);
