-- Trip monitoring: the integration console's API and resource rows (addresses, credentials,
-- the cached token, the time of the last exchange per resource), the integration log, and what
-- the trip operations read and write on manifests, orders, vehicles and drivers.

------------------------------------------------------------------------------------------------
-- Integration console. The host owns these rows; the plug-in writes only the token of an API
-- row and the pointer of a resource, and inserts log rows.
CREATE TABLE zenta_mat.integracao_api (
    id_integracao_api numeric PRIMARY KEY,
    nome              varchar(100),
    dominio           varchar(100),     -- PathFind's operation code
    usuario           varchar(100),
    senha             varchar(200),
    token             varchar(4000),
    url               varchar(500)
);

CREATE TABLE zenta_mat.integracao_recurso (
    id_integracao_recurso numeric PRIMARY KEY,
    id_integracao_api     numeric REFERENCES zenta_mat.integracao_api,
    nome_recurso          varchar(100),
    stored_procedure      varchar(1000),  -- path (and query) after the API's url
    ponteiro_integracao   varchar(19),    -- 'dd/mm/yyyy hh24:mi:ss' of the last logged exchange
    frequencia            numeric
);
CREATE INDEX integracao_recurso_api ON zenta_mat.integracao_recurso
    (id_integracao_api, upper(nome_recurso));

CREATE SEQUENCE zenta_mat.sq_integracao_log;
CREATE TABLE zenta_mat.integracao_log (
    id_integracao_log     numeric PRIMARY KEY,
    id_integracao_recurso numeric,
    timestamp_log         varchar(19),
    identificador         varchar(4000),
    chave                 varchar(100),
    situacao              varchar(100),
    json_envio            text,
    json_retorno          text,
    mensagem_retorno      text,
    resolve_integracao    numeric
);
CREATE INDEX integracao_log_recurso ON zenta_mat.integracao_log (id_integracao_recurso);

------------------------------------------------------------------------------------------------
-- Drivers (staff of the host's HR module), by their entity.
CREATE TABLE zenta_rh.funcionario (
    codigo_funcionario    numeric PRIMARY KEY,
    nome                  varchar(100),
    id_entidade           numeric,
    id_motorista_trafegus numeric
);

------------------------------------------------------------------------------------------------
-- What the trip operations keep on the host's records.
ALTER TABLE zenta_ven.parametros ADD COLUMN id_embarcador_ravex numeric;
ALTER TABLE zenta_fro.equipamento ADD COLUMN tipo_rodado varchar(2);  -- '00' .. '05'
ALTER TABLE zenta_ven.romaneio
    ADD COLUMN codigo_motorista        numeric,
    ADD COLUMN status_monitoramento    numeric,       -- 0 (null) to 3, by platform
    ADD COLUMN id_viagem_trafegus      numeric,
    ADD COLUMN id_viagem_monitoramento varchar(60);   -- the Ravex trip
