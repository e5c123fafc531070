-- Route returns: what an import of a route planner's answer writes (the order links and the
-- inconsistencies of a return, the load manifests), the fleet, supplier and trip-expense
-- registers the importers read and write, the lots that tell whether loading has started, and
-- the host's manifest package (undo of an imported return, renumbering of a manifest's orders).

------------------------------------------------------------------------------------------------
-- Entities and the suppliers and carriers registered on them (by tax number).
CREATE TABLE zenta_ven.entidade (
    id_entidade numeric PRIMARY KEY,
    nome        varchar(100),
    cpf_cnpj    varchar(18)
);
CREATE INDEX entidade_cpf_cnpj ON zenta_ven.entidade (cpf_cnpj);

CREATE TABLE zenta_mat.fornecedor (
    codigo_fornecedor numeric PRIMARY KEY,
    id_entidade       numeric REFERENCES zenta_ven.entidade,
    razao_social      varchar(60)
);
CREATE INDEX fornecedor_entidade ON zenta_mat.fornecedor (id_entidade);

CREATE TABLE zenta_ven.transportadora (
    sequencial_transportadora numeric PRIMARY KEY,
    id_entidade               numeric REFERENCES zenta_ven.entidade,
    nome                      varchar(60)
);

------------------------------------------------------------------------------------------------
-- Fleet: vehicles (equipamento) with their asset, model and owner. A vehicle is active while
-- ATIVO_INATIVO is 'A'; plates are kept as typed (with or without hyphen or blank).
CREATE TABLE zenta_fis.bem (
    id_bem    numeric PRIMARY KEY,
    descricao varchar(100)
);

-- The vehicle, model and owner registers come with the export area; the imports add what they
-- compare and join on.
ALTER TABLE zenta_fro.proprietario ADD COLUMN cnpj_cpf varchar(18);
ALTER TABLE zenta_fro.equipamento ADD COLUMN codigo_empresa integer;
ALTER TABLE zenta_fro.equipamento
    ADD FOREIGN KEY (id_bem) REFERENCES zenta_fis.bem;

-- Trip expenses of the fleet: one entry per trip (a load manifest's), its expense items by
-- type. Toll costs of imported routes are recorded as items of the type the sales parameters
-- name (ID_TIPO_DESPESA_PEDAGIO).
CREATE TABLE zenta_fro.tipo_despesa (
    sequencial_tipo_despesa numeric PRIMARY KEY,
    descricao               varchar(60),
    id_grupo_despesa        numeric,
    necessita_aprovacao     numeric DEFAULT 0
);

CREATE SEQUENCE zenta_fro.sq_lancamento_despesa;
CREATE TABLE zenta_fro.lancamento_despesa (
    sequencial_controle numeric PRIMARY KEY,
    codigo_equipamento  numeric NOT NULL REFERENCES zenta_fro.equipamento,
    codigo_proprietario numeric,
    data_viagem         timestamp(0),
    data_final_viagem   timestamp(0),
    quantidade_entrega  numeric,
    km_inicial          numeric,
    km_final            numeric,
    sequencial_romaneio numeric,
    id_categoria_viagem numeric
);
CREATE INDEX lancamento_despesa_romaneio ON zenta_fro.lancamento_despesa (sequencial_romaneio);

CREATE SEQUENCE zenta_fro.sq_item_lancamento_despesa;
CREATE TABLE zenta_fro.item_lancamento_despesa (
    sequencial_item_lancamento numeric PRIMARY KEY,
    sequencial_controle        numeric NOT NULL REFERENCES zenta_fro.lancamento_despesa,
    sequencial_tipo_despesa    numeric NOT NULL REFERENCES zenta_fro.tipo_despesa,
    data_ocorrencia            timestamp(0),
    valor_despesa              numeric,
    id_grupo_despesa           numeric,
    origem                     varchar(1),      -- 'A' automatic (from a route return)
    codigo_fornecedor          numeric,
    situacao_aprovacao         varchar(1),      -- 'P' pending, 'A' approved
    data_criacao               timestamp(0),
    usuario_criacao            varchar(30)
);
CREATE INDEX item_lancamento_despesa_controle
    ON zenta_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa);

------------------------------------------------------------------------------------------------
-- Load manifests (romaneios). A manifest created from a route return starts released
-- (LIBERADO 1), not dispatched (EXPEDIDO 0) and not exported (EXPORTACAO 0). CODIGO_VEICULO is
-- not a reference: an import without a vehicle writes 0.
CREATE TABLE zenta_ven.romaneio (
    sequencial_romaneio        numeric PRIMARY KEY,
    codigo_empresa             integer NOT NULL,
    data                       timestamp(0),
    data_saida                 timestamp(0),
    hora_saida                 varchar(8),
    exportacao                 numeric DEFAULT 0,
    tipo_transporte            varchar(2),
    expedido                   numeric DEFAULT 0,
    liberado                   numeric DEFAULT 0,
    valor_frete                numeric DEFAULT 0,
    local_expedicao            varchar(1),
    possui_romaneio_transbordo numeric DEFAULT 0,
    codigo_modalidade_frete    varchar(10),
    frete                      varchar(1),
    km_inicial                 numeric DEFAULT 0,
    km_final                   numeric DEFAULT 0,
    vale                       numeric DEFAULT 0,
    sobra                      numeric DEFAULT 0,
    em_expedicao               numeric DEFAULT 0,
    impresso_faturamento       numeric DEFAULT 0,
    impresso_estoque           numeric DEFAULT 0,
    nao_possui_bo              numeric DEFAULT 0,
    nao_possui_cheque          numeric DEFAULT 0,
    pagar_descarga             numeric DEFAULT 0,
    pagar_entrega              numeric DEFAULT 0,
    despesa_adicional_frete    numeric DEFAULT 0,
    expedicao_palm             numeric DEFAULT 0,
    usuario_visto              varchar(30),
    codigo_veiculo             numeric,
    valor_pedagio              numeric,
    polyline_roteirizador      text,
    placa_veiculo              varchar(20),
    sequencial_transportadora  numeric,
    cross_docking              numeric DEFAULT 0,
    id_integracao_ravex        varchar(60)
);
CREATE INDEX romaneio_empresa_data ON zenta_ven.romaneio (codigo_empresa, data);

-- Lots picked for order items: any row for an item of a manifest's orders means that loading
-- of that manifest has started.
CREATE SEQUENCE zenta_ven.sq_item_pedido_lote;
CREATE TABLE zenta_ven.item_pedido_lote (
    id_item_pedido_lote    numeric PRIMARY KEY DEFAULT nextval('zenta_ven.sq_item_pedido_lote'),
    sequencial_item_pedido numeric NOT NULL REFERENCES zenta_ven.item_pedido,
    lote                   varchar(30),
    quantidade             numeric,
    data                   timestamp(0) DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX item_pedido_lote_item ON zenta_ven.item_pedido_lote (sequencial_item_pedido);

------------------------------------------------------------------------------------------------
-- What a route return holds besides its record (ZENTA_VEN.RETORNO_ROTEIRIZADOR): one link per
-- accepted order, and the inconsistencies of the rejected ones. Inconsistencies carry no
-- reference to their return: they are found by order, manifest number and date.
CREATE TABLE zenta_ven.retorno_roteirizador_pedido (
    id_retorno_roteirizador_pedido numeric PRIMARY KEY,
    id_retorno_roteirizador        numeric NOT NULL
        REFERENCES zenta_ven.retorno_roteirizador,
    codigo_empresa                 integer,
    placa                          varchar(20),
    ordem_carregamento             numeric,
    sequencial_pedido              numeric,
    codigo_rota_visilog            numeric
);
CREATE INDEX retorno_roteirizador_pedido_retorno
    ON zenta_ven.retorno_roteirizador_pedido (id_retorno_roteirizador);
-- An order's links, latest first (the renumbering reads the latest loading order given).
CREATE INDEX retorno_roteirizador_pedido_pedido
    ON zenta_ven.retorno_roteirizador_pedido (sequencial_pedido, id_retorno_roteirizador_pedido);

CREATE TABLE zenta_ven.retorno_roteirizador_inconsis (
    id_inconsistencia        numeric PRIMARY KEY,
    sequencial_romaneio      numeric,
    sequencial_pedido        numeric,
    descricao_inconsistencia varchar(4000),
    codigo_empresa           integer,
    data_importacao          timestamp(0),
    placa                    varchar(20)
);
CREATE INDEX retorno_roteirizador_inconsis_pedido
    ON zenta_ven.retorno_roteirizador_inconsis (sequencial_pedido);

------------------------------------------------------------------------------------------------
-- PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS: numbers the orders of a manifest 1 to n.
--   Loading order (ORDEM_CARREGAMENTO): by the loading order the route planner gave the order
--   (its latest return link), else the order's own loading order, orders without either last;
--   ties by order number.
--   Delivery order (ORDEM_ENTREGA): by the order's own delivery order; an order without one is
--   placed as the reverse of its loading position (the order loaded last is delivered first);
--   ties by the new loading order.
-- Orders of other manifests are not touched; a manifest without orders is not an error.
CREATE PROCEDURE pkg_romaneio.ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)
LANGUAGE sql AS $$
    WITH carga AS (
        SELECT p.sequencial_pedido,
               p.ordem_entrega,
               row_number() OVER (ORDER BY coalesce(l.ordem_carregamento, p.ordem_carregamento)
                                           NULLS LAST, p.sequencial_pedido) AS ordem,
               count(*) OVER () AS total
          FROM zenta_ven.pedido p
          LEFT JOIN LATERAL (
                SELECT r.ordem_carregamento
                  FROM zenta_ven.retorno_roteirizador_pedido r
                 WHERE r.sequencial_pedido = p.sequencial_pedido
                 ORDER BY r.id_retorno_roteirizador_pedido DESC
                 LIMIT 1) l ON true
         WHERE p.sequencial_romaneio = p_sequencial_romaneio
    ), entrega AS (
        SELECT c.sequencial_pedido, c.ordem,
               row_number() OVER (ORDER BY coalesce(c.ordem_entrega, c.total - c.ordem + 1),
                                           c.ordem) AS ordem_entrega
          FROM carga c
    )
    UPDATE zenta_ven.pedido p
       SET ordem_carregamento = e.ordem,
           ordem_entrega = e.ordem_entrega
      FROM entrega e
     WHERE p.sequencial_pedido = e.sequencial_pedido;
$$;

-- PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS: undoes an imported route return.
--   The return's manifests are those that hold its linked orders. When one of them has been
--   dispatched (EXPEDIDO = 1) or its loading has started (a lot picked for an item of one of
--   its orders), nothing is undone: INCONSISTENCIAS of the return says why, one line per
--   manifest, and the return stays.
--   Otherwise the manifests' trip expenses (with their items) and the manifests are deleted,
--   every order of those manifests is released (no manifest, no loading or delivery order, no
--   inclusion user and date, no monitoring route), and the return's links and the return itself
--   are deleted.
--   An id that names no return does nothing. The caller's transaction (or the statement's own)
--   carries the work; nothing is committed here.
CREATE PROCEDURE pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador numeric)
LANGUAGE plpgsql AS $$
DECLARE
    v_romaneios numeric[];
    v_motivo    text;
BEGIN
    PERFORM 1
       FROM zenta_ven.retorno_roteirizador r
      WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador
        FOR UPDATE;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    SELECT coalesce(array_agg(DISTINCT ro.sequencial_romaneio), '{}')
      INTO v_romaneios
      FROM zenta_ven.retorno_roteirizador_pedido rp
      JOIN zenta_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
      JOIN zenta_ven.romaneio ro ON ro.sequencial_romaneio = p.sequencial_romaneio
     WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador;

    SELECT string_agg(m.motivo, chr(10) ORDER BY m.sequencial_romaneio, m.ordem)
      INTO v_motivo
      FROM (SELECT ro.sequencial_romaneio, 1 AS ordem,
                   'O romaneio ' || ro.sequencial_romaneio ||
                   ' já foi expedido: o retorno não pode ser desfeito.' AS motivo
              FROM zenta_ven.romaneio ro
             WHERE ro.sequencial_romaneio = ANY (v_romaneios)
               AND coalesce(ro.expedido, 0) = 1
            UNION ALL
            SELECT ro.sequencial_romaneio, 2,
                   'O romaneio ' || ro.sequencial_romaneio ||
                   ' está com o carregamento iniciado: o retorno não pode ser desfeito.'
              FROM zenta_ven.romaneio ro
             WHERE ro.sequencial_romaneio = ANY (v_romaneios)
               AND EXISTS (SELECT 1
                             FROM zenta_ven.pedido p
                             JOIN zenta_ven.item_pedido i
                               ON i.sequencial_pedido = p.sequencial_pedido
                             JOIN zenta_ven.item_pedido_lote l
                               ON l.sequencial_item_pedido = i.sequencial_item_pedido
                            WHERE p.sequencial_romaneio = ro.sequencial_romaneio)) m;

    IF v_motivo IS NOT NULL THEN
        UPDATE zenta_ven.retorno_roteirizador
           SET inconsistencias = v_motivo
         WHERE id_retorno_roteirizador = p_id_retorno_roteirizador;
        RETURN;
    END IF;

    DELETE FROM zenta_fro.item_lancamento_despesa i
     WHERE i.sequencial_controle IN (SELECT d.sequencial_controle
                                       FROM zenta_fro.lancamento_despesa d
                                      WHERE d.sequencial_romaneio = ANY (v_romaneios));
    DELETE FROM zenta_fro.lancamento_despesa d
     WHERE d.sequencial_romaneio = ANY (v_romaneios);
    UPDATE zenta_ven.pedido p
       SET sequencial_romaneio = NULL,
           ordem_carregamento = NULL,
           ordem_entrega = NULL,
           usuario_inclusao_romaneio = NULL,
           data_inclusao_romaneio = NULL,
           rota_monitoramento_id = NULL,
           rota_monitoramento_codigo = NULL,
           rota_monitoramento_poi = NULL
     WHERE p.sequencial_romaneio = ANY (v_romaneios);
    DELETE FROM zenta_ven.romaneio ro
     WHERE ro.sequencial_romaneio = ANY (v_romaneios);
    DELETE FROM zenta_ven.retorno_roteirizador_pedido rp
     WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador;
    DELETE FROM zenta_ven.retorno_roteirizador r
     WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador;
END;
$$;
