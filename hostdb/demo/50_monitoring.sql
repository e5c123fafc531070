-- Trip monitoring of company 3 on PathFind, against the fake platforms (scripts/demo points the
-- API's address at them): the API row with its resources, a driver, and manifest 9301 with two
-- orders that carry their PathFind route and POIs, ready for "trip 9301 envia". The orders are
-- older than the console's period, so that its lists stay as they are.
INSERT INTO zenta_mat.integracao_api
    (id_integracao_api, nome, dominio, usuario, senha, token, url) VALUES
    (31, 'PATHFIND MONITORAMENTO', 'ZENTA', 'zenta.demo', 'demo-pathfind', NULL,
     'http://127.0.0.1:18090/pathfind');
INSERT INTO zenta_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
    (311, 31, 'Authenticate', '/login'),
    (312, 31, 'confirmarCarregamento', '/rotas/confirmar-carregamento'),
    (313, 31, 'consultarliberacaoViagem', '/rotas/:idRoute/liberar'),
    (314, 31, 'liberarViagem', '/rotas/:idRoute/liberar'),
    (315, 31, 'consultaliberacaoViagem', '/rotas/:idRoute/liberacao'),
    (316, 31, 'reverterliberacaoViagem', '/rotas/:idRoute/reverter');
UPDATE zenta_ven.parametros SET id_api_carga_pathfind = 31 WHERE codigo_empresa = 3;

INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES
    (9501, 'Marcos Antônio Pereira', '529.982.247-25');
INSERT INTO zenta_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
    (501, 'MARCOS ANTONIO PEREIRA', 9501);
UPDATE zenta_fro.equipamento SET tipo_rodado = '01' WHERE codigo_equipamento = 1;

INSERT INTO zenta_ven.romaneio
    (sequencial_romaneio, codigo_empresa, data, data_saida, exportacao, tipo_transporte,
     expedido, liberado, local_expedicao, frete, usuario_visto, codigo_veiculo, placa_veiculo,
     codigo_motorista)
VALUES (9301, 3, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89, 0, 'PR', 0, 1,
        'L', 'E', 'DEMO', 1, 'ABC 1234', 501);
INSERT INTO zenta_ven.pedido
    (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,
     data_entrega, fechado, valor, sequencial_romaneio, ordem_carregamento,
     rota_monitoramento_id, rota_monitoramento_codigo, rota_monitoramento_poi)
VALUES
    (3901, 901, 3, 101, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89, 1, 1017.45,
     9301, 1, 'RT-DEMO-0001', 'R001', 'POI-101'),
    (3902, 902, 3, 102, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89, 1, 964.00,
     9301, 2, 'RT-DEMO-0001', 'R001', 'POI-102');
