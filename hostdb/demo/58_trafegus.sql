-- Trafegus trips of company 5, against the fake platforms (scripts/demo points the API's address
-- at them): the API row with its resources, the company's risk-management plan and address, a
-- driver, a delivery assistant, the carrier's tax number, and manifest 9501 (vehicle GHI9J01)
-- ready for "trip 9501 envia". Its three invoiced orders make two stops: customer 107 in
-- Curitiba, loaded first and so the trip's destination, whose two invoices travel on one
-- transport document, and customer 104's delivery place in São Paulo, whose street and number
-- are too long for Trafegus and whose invoice has no transport document. The orders are older
-- than the console's period, so that its lists stay as they are.
INSERT INTO zenta_mat.integracao_api
    (id_integracao_api, nome, dominio, usuario, senha, token, url) VALUES
    (51, 'TRAFEGUS', NULL, 'zenta.demo', 'demo-trafegus', NULL, 'http://127.0.0.1:18090/trafegus');
INSERT INTO zenta_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
    (511, 51, 'Authenticate', '/'),
    (512, 51, 'BuscarVeiculo', '/veiculos/'),
    (513, 51, 'EnviarVeiculo', '/veiculos'),
    (514, 51, 'BuscarMotorista', '/motoristas/'),
    (515, 51, 'EnviarMotorista', '/motoristas'),
    (516, 51, 'BuscarAjudante', '/ajudantes/'),
    (517, 51, 'EnviarAjudante', '/ajudantes'),
    (518, 51, 'BuscarTransportador', '/transportadores/'),
    (519, 51, 'EnviarTransportador', '/transportadores'),
    (520, 51, 'InserirViagem', '/viagens'),
    (521, 51, 'AtualizarViagem', '/viagens/:id_viagem/status'),
    (522, 51, 'cancelarViagem', '/viagens/:id_viagem/status');
UPDATE zenta_ven.parametros
   SET layout_integracao = 'T', id_api_carga_trafegus = 51, codigo_pgr_padrao = 1520
 WHERE codigo_empresa = 5;
UPDATE zenta_fis.empresa
   SET endereco = 'RUA MARECHAL DEODORO', numero = '630', bairro = 'CENTRO', cidade = 'CURITIBA',
       cep = '80010-010'
 WHERE codigo_empresa = 5;

-- Every customer and delivery place in the city register.
UPDATE zenta_fin.cliente c
   SET codigo_cidade = (SELECT ci.codigo_cidade FROM zenta_fin.cidade ci
                         WHERE ci.descricao = c.cidade AND ci.uf = c.uf);
INSERT INTO zenta_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero, bairro, cidade, uf,
     cep, latitude, longitude) VALUES
    (51, 104, 'DEPOSITO PAULISTA', 'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA', '1909',
     'VILA NOVA CONCEICAO', 'SAO PAULO', 'SP', '04543-907', '-23.5893551', '-46.6820782');
UPDATE zenta_fin.local_entrega l
   SET codigo_cidade = (SELECT ci.codigo_cidade FROM zenta_fin.cidade ci
                         WHERE ci.descricao = l.cidade AND ci.uf = l.uf);

INSERT INTO zenta_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES
    (9502, 'Paulo Roberto Lima', '111.444.777-35'),
    (9503, 'Ana Cláudia Souza', '390.533.447-05');
INSERT INTO zenta_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
    (502, 'PAULO ROBERTO LIMA', 9502),
    (503, 'ANA CLAUDIA SOUZA', 9503);
UPDATE zenta_ven.transportadora
   SET cgc = '61.111.222/0001-30', razao_social = 'Transportes Horizonte Ltda'
 WHERE sequencial_transportadora = 1;
UPDATE zenta_fro.equipamento SET tipo_rodado = '02' WHERE codigo_equipamento = 3;

INSERT INTO zenta_ven.romaneio
    (sequencial_romaneio, codigo_empresa, data, data_saida, exportacao, tipo_transporte,
     expedido, liberado, local_expedicao, frete, usuario_visto, codigo_veiculo, placa_veiculo,
     codigo_motorista, codigo_entregador, sequencial_transportadora, polyline_roteirizador)
VALUES (9501, 5, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89, 0, 'PR', 1, 1,
        'L', 'E', 'DEMO', 3, 'GHI 9J01', 502, 503, 1, 'hfs|Cxq~kHnAf@rB`Ad\Ww@');
INSERT INTO zenta_ven.pedido
    (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, sequencial_local_entrega,
     data_emissao, data_entrega, data_faturamento, situacao, fechado, valor,
     sequencial_romaneio, ordem_carregamento)
VALUES
    (5901, 901, 5, 107, NULL, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89,
     localtimestamp(0)::date - 90, 'F', 1, 1500.00, 9501, 1),
    (5902, 902, 5, 104, 51, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89,
     localtimestamp(0)::date - 90, 'F', 1, 850.50, 9501, 2),
    (5903, 903, 5, 107, NULL, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89,
     localtimestamp(0)::date - 90, 'F', 1, 420.25, 9501, 3);

INSERT INTO zenta_mat.nota_saida
    (sequencial_nota_saida, codigo_empresa, sequencial_pedido, codigo_cliente, numero_nota,
     serie, data_emissao, peso_bruto, peso_liquido, valor_total, quantidade_volumes, uf_destino,
     situacao) VALUES
    (5911, 5, 5901, 107, 2001, '1', localtimestamp(0)::date - 90, 410, 400, 1500.00, 40, 'PR',
     'A'),
    (5921, 5, 5902, 104, 2002, '1', localtimestamp(0)::date - 90, 95.5, 90, 850.50, 9, 'SP',
     'A'),
    (5931, 5, 5903, 107, 2003, '1', localtimestamp(0)::date - 90, 60, 58, 420.25, 5, 'PR', 'A');
INSERT INTO zenta_nfe.cte
    (id_cte, codigo_empresa, numero_documento, serie, data_emissao,
     valor_prestacao_servico_total, situacao) VALUES
    (5901, 5, 8001, '1', (localtimestamp(0)::date - 90) + time '07:30', 210.40, 'A');
INSERT INTO zenta_nfe.cte_nota (id_cte, sequencial_nota_saida) VALUES (5901, 5911), (5901, 5931);

-- Numbers drawn later come after the demo's.
SELECT setval('zenta_mat.sq_nota_saida',
              (SELECT max(sequencial_nota_saida) FROM zenta_mat.nota_saida)::bigint),
       setval('zenta_nfe.sq_cte', (SELECT max(id_cte) FROM zenta_nfe.cte)::bigint);
