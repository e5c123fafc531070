-- Route returns of the demo: the fleet, the trip-expense type of tolls, the suppliers that carry
-- the companies' tax numbers, and one imported Roadnet return of company 5 (which routes with
-- cross-docking) with two load manifests, one of them already loading (so that its
-- cross-docking tick and the undo refuse).
-- Return files to import are in hostdb/demo/returns/: pathfind_empresa3.txt (company 3, orders
-- 3001-3006) and roadnet_empresa5.txt (company 5, orders 5001-5006).

INSERT INTO zenta_fis.bem (id_bem, descricao) VALUES
    (1, 'CAMINHAO VW 24.280'), (2, 'CAMINHAO MB ACCELO 1016'), (3, 'VUC HYUNDAI HR');
-- Models and owners numbered after the export area's.
INSERT INTO zenta_fro.modelo (codigo_modelo, descricao) VALUES
    (11, 'VW 24.280 CRM 6X2'), (12, 'MB ACCELO 1016'), (13, 'HYUNDAI HR');
INSERT INTO zenta_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf) VALUES
    (11, 'Transportes Horizonte Ltda', '61.111.222/0001-30'),
    (12, 'José Carlos Freitas', '123.456.789-09');
-- Plates as the fleet register types them: with hyphen, with blank, without separator; the
-- last one is inactive.
INSERT INTO zenta_fro.equipamento
    (codigo_equipamento, numero_placa, ativo_inativo, codigo_empresa, id_bem, codigo_modelo,
     codigo_proprietario) VALUES
    (1, 'ABC-1234', 'A', 3, 1, 11, 11),
    (2, 'DEF 5678', 'A', 3, 2, 12, 11),
    (3, 'GHI9J01', 'A', 5, 3, 13, 12),
    (4, 'JKL-2B34', 'I', 5, 3, 13, 12);

INSERT INTO zenta_fro.tipo_despesa
    (sequencial_tipo_despesa, descricao, id_grupo_despesa, necessita_aprovacao) VALUES
    (7, 'PEDAGIO', 3, 0);
UPDATE zenta_ven.parametros SET id_tipo_despesa_pedagio = 7, id_categoria_viagem = 1
 WHERE codigo_empresa IN (3, 5);
UPDATE zenta_ven.parametros SET roteirizacao_crossdocking = 1 WHERE codigo_empresa = 5;

INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj)
    SELECT 9000 + codigo_empresa, razao_social, cgc FROM zenta_fis.empresa;
INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES
    (9101, 'Transportes Horizonte Ltda', '61.111.222/0001-30');
INSERT INTO zenta_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social)
    SELECT 900 + codigo_empresa, 9000 + codigo_empresa, razao_social
      FROM zenta_fis.empresa WHERE codigo_empresa IN (3, 5);
INSERT INTO zenta_ven.transportadora (sequencial_transportadora, id_entidade, nome) VALUES
    (1, 9101, 'Transportes Horizonte Ltda');

-- Company 5's return of yesterday: manifest A with orders 5008 and 5013 (vehicle GHI9J01),
-- manifest B with order 5009 (vehicle ABC-1234), whose loading has started.
DO $$
DECLARE
    v_retorno numeric := nextval('zenta_ven.sq_retorno_roteirizador');
    v_a numeric := nextval('zenta_ven.sq_romaneio');
    v_b numeric := nextval('zenta_ven.sq_romaneio');
    v_quando timestamp(0) := (localtimestamp(0)::date - 1) + time '11:20';
BEGIN
    INSERT INTO zenta_ven.retorno_roteirizador
        (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, arquivo,
         situacao)
    VALUES (v_retorno, 5, v_quando, 'RETORNO_ROADNET_DEMO.txt',
            convert_to('GHI9J01;64,2;1;2024-03-04;5008;1' || chr(13) || chr(10) ||
                       'GHI9J01;64,2;2;2024-03-04;5013;1' || chr(13) || chr(10) ||
                       'ABC-1234;31;1;2024-03-04;5009;2' || chr(13) || chr(10), 'UTF8'),
            'F');
    INSERT INTO zenta_ven.romaneio
        (sequencial_romaneio, codigo_empresa, exportacao, tipo_transporte, expedido, liberado,
         valor_frete, local_expedicao, possui_romaneio_transbordo, codigo_modalidade_frete,
         frete, data, data_saida, hora_saida, km_inicial, km_final, usuario_visto,
         codigo_veiculo, valor_pedagio, cross_docking)
    VALUES (v_a, 5, 0, 'PR', 0, 1, 0, 'L', 0, '0', 'E', v_quando, v_quando::date + 1, '06:30',
            0, 64.2, 'DEMO', 3, 0, 0),
           (v_b, 5, 0, 'PR', 0, 1, 0, 'L', 0, '0', 'E', v_quando, v_quando::date + 1, '07:00',
            0, 31.0, 'DEMO', 1, 0, 0);
    UPDATE zenta_ven.pedido p
       SET sequencial_romaneio = v.romaneio, ordem_carregamento = v.carga,
           ordem_entrega = v.entrega, usuario_inclusao_romaneio = 'DEMO',
           data_inclusao_romaneio = v_quando
      FROM (VALUES (5008, v_a, 1, 2), (5013, v_a, 2, 1), (5009, v_b, 1, 1))
               AS v (pedido, romaneio, carga, entrega)
     WHERE p.sequencial_pedido = v.pedido;
    INSERT INTO zenta_ven.retorno_roteirizador_pedido
        (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa,
         ordem_carregamento, sequencial_pedido)
    SELECT nextval('zenta_ven.sq_retorno_roteirizador_pedido'), v_retorno, 5, v.placa,
           v.carga, v.pedido
      FROM (VALUES (5008, 'GHI9J01', 1), (5013, 'GHI9J01', 2), (5009, 'ABC-1234', 1))
               AS v (pedido, placa, carga)
     ORDER BY v.pedido;
    INSERT INTO zenta_ven.item_pedido_lote (sequencial_item_pedido, lote, quantidade)
    SELECT i.sequencial_item_pedido, 'LT-0420', i.quantidade
      FROM zenta_ven.item_pedido i
     WHERE i.sequencial_pedido = 5009;
    -- Someone already tried to undo it this morning: the host said why it could not, in its
    -- own words, and would say so again.
    UPDATE zenta_ven.retorno_roteirizador
       SET inconsistencias = 'O romaneio ' || v_b ||
                             ' está com o carregamento iniciado: o retorno não pode ser desfeito.'
     WHERE id_retorno_roteirizador = v_retorno;
END;
$$;

-- Company 2 (Visilog) asks the route service with the demo account's login; the service's
-- address and namespace are settings of the installation ([visilog] address, namespace).
UPDATE zenta_ven.parametros
   SET usuario_ws_visilog = 'zenta.demo', senha_ws_visilog = 'demo-visilog'
 WHERE codigo_empresa = 2;
