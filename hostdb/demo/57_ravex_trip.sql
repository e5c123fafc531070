-- Invoiced trip of company 4 on Ravex, against the fake platforms: the API's trip resources,
-- the company's shipper id at Ravex, and manifest 9401 (vehicle 15, already at Ravex) with two
-- invoiced orders of two customers Ravex knows, ready for "trip 9401 envia" and "cancela".
-- Order 4901 has one electronic invoice carried by a transport document; order 4902, delivered
-- at its customer's delivery place, has two invoices without one. The orders are older than
-- the console's period, so that its lists stay as they are.
INSERT INTO zenta_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
    (424, 41, 'localizarViagemFaturadaIdentificador', '/viagens-faturadas/identificador/'),
    (425, 41, 'enviarViagemFaturada', '/viagens-faturadas'),
    (426, 41, 'localizarEntrega',
     '/viagens-faturadas/:id_viagem_monitoramento/entregas/ponto-referencia/:id_integracao_ravex_pedido'),
    (427, 41, 'enviarEntregas', '/viagens-faturadas/:id_viagem_monitoramento/entregas'),
    (428, 41, 'enviarNotasFiscais',
     '/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais'),
    (429, 41, 'enviarItensNotasFiscais',
     '/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais/:id_integracao_monitoramento_nota/itens'),
    (430, 41, 'cancelarViagemFaturada', '/viagens-faturadas/:id_viagem_monitoramento/cancelar');
UPDATE zenta_ven.parametros SET id_embarcador_ravex = 12 WHERE codigo_empresa = 4;

INSERT INTO zenta_fin.cliente
    (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual, endereco,
     numero, bairro, cidade, uf, cep, latitude, longitude, situacao, sequencial_tipo_cliente,
     id_integracao_ravex)
VALUES
    (401, 'Supermercado Niterói Ltda', 'SUPER NITEROI', 'J', '40.111.222/0001-03', '77123401',
     'RUA DA CONCEICAO', '45', 'CENTRO', 'NITEROI', 'RJ', '24020-080', '-22.8950', '-43.1240',
     'A', 1, 'PR-401'),
    (402, 'Restaurante Maré Alta Ltda', 'MARE ALTA', 'J', '40.222.333/0001-84', '77123402',
     'AV ATLANTICA', '1702', 'COPACABANA', 'RIO DE JANEIRO', 'RJ', '22021-001', '-22.9681',
     '-43.1806', 'A', 2, 'PR-402');
INSERT INTO zenta_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero, bairro, cidade, uf,
     cep, latitude, longitude) VALUES
    (41, 402, 'COZINHA CENTRAL', 'RUA DO MERCADO', '12', 'CENTRO', 'RIO DE JANEIRO', 'RJ',
     '20010-120', '-22.9035', '-43.1733');

INSERT INTO zenta_ven.romaneio
    (sequencial_romaneio, codigo_empresa, data, data_saida, exportacao, tipo_transporte,
     expedido, liberado, local_expedicao, frete, usuario_visto, codigo_veiculo, placa_veiculo,
     km_final, transbordo_carga)
VALUES (9401, 4, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89, 0, 'PR', 1, 1,
        'L', 'E', 'DEMO', 15, 'ABC 1D23', 132.5, 0);
INSERT INTO zenta_ven.pedido
    (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, sequencial_local_entrega,
     data_emissao, data_entrega, data_faturamento, situacao, fechado, valor,
     sequencial_romaneio, ordem_carregamento)
VALUES
    (4901, 901, 4, 401, NULL, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89,
     localtimestamp(0)::date - 90, 'F', 1, 2217.45, 9401, 1),
    (4902, 902, 4, 402, 41, localtimestamp(0)::date - 90, localtimestamp(0)::date - 89,
     localtimestamp(0)::date - 90, 'F', 1, 964.00, 9401, 2);

-- Outgoing invoices and the electronic invoices issued for them, with their items.
INSERT INTO zenta_mat.nota_saida
    (sequencial_nota_saida, codigo_empresa, sequencial_pedido, codigo_cliente, numero_nota,
     serie, data_emissao, peso_bruto, peso_liquido, valor_total, quantidade_volumes, uf_destino,
     situacao) VALUES
    (4911, 4, 4901, 401, 1001, '1', localtimestamp(0)::date - 90, 330.5, 325.5, 2217.45, 36,
     'RJ', 'A'),
    (4921, 4, 4902, 402, 1002, '1', localtimestamp(0)::date - 90, 20.8, 20, 340.00, 4, 'RJ',
     'A'),
    (4922, 4, 4902, 402, 1003, '1', localtimestamp(0)::date - 90, 124.8, 120, 624.00, 12, 'RJ',
     'A');
INSERT INTO zenta_mat.item_nota_saida
    (sequencial_item_nota_saida, sequencial_nota_saida, sequencial_produto, quantidade,
     valor_unitario, valor_total) VALUES
    (49111, 4911, 1, 25.5, 39.90, 1017.45), (49112, 4911, 3, 10, 120.00, 1200.00),
    (49211, 4921, 2, 4, 85.00, 340.00), (49221, 4922, 5, 12, 52.00, 624.00);
INSERT INTO zenta_nfe.nota_fiscal
    (id_nota_fiscal, codigo_empresa, sequencial_nota_saida, chave_acesso, data_autorizacao,
     situacao) VALUES
    (4911, 4, 4911, '33260344555666000117550010000010011000010010', localtimestamp(0)::date - 90,
     'A'),
    (4921, 4, 4921, '33260344555666000117550010000010021000010026', localtimestamp(0)::date - 90,
     'A'),
    (4922, 4, 4922, '33260344555666000117550010000010031000010031', localtimestamp(0)::date - 90,
     'A');
INSERT INTO zenta_nfe.item_nota
    (id_item_nota, id_nota_fiscal, sequencial_item_nota_saida, sequencial_produto, unidade,
     valor_unitario, quantidade_volumes) VALUES
    (49111, 4911, 49111, 1, 'KG', 39.90, 25.5), (49112, 4911, 49112, 3, 'FD', 120.00, 10),
    (49211, 4921, 49211, 2, 'PCT', 85.00, 4), (49221, 4922, 49221, 5, 'CX', 52.00, 12);

-- The transport document of order 4901's invoice; an earlier one was cancelled.
INSERT INTO zenta_nfe.cte
    (id_cte, codigo_empresa, numero_documento, serie, data_emissao,
     valor_prestacao_servico_total, situacao) VALUES
    (4901, 4, 7001, '1', (localtimestamp(0)::date - 90) + time '08:15', 180.00, 'C'),
    (4902, 4, 7002, '1', (localtimestamp(0)::date - 90) + time '09:40', 185.50, 'A');
INSERT INTO zenta_nfe.cte_nota (id_cte, sequencial_nota_saida) VALUES (4901, 4911), (4902, 4911);

-- Numbers drawn later come after the demo's.
SELECT setval('zenta_mat.sq_nota_saida', 4922), setval('zenta_mat.sq_item_nota_saida', 49221),
       setval('zenta_nfe.sq_nota_fiscal', 4922), setval('zenta_nfe.sq_item_nota', 49221),
       setval('zenta_nfe.sq_cte', 4902);
