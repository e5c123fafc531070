-- Sales parameters of the demo companies: layouts 1 to 5 and one company with no routing
-- system. Export folders live under /tmp so that the demo can write its files anywhere.
INSERT INTO zenta_ven.parametros
    (codigo_empresa, layout_exportacao_dados, roteirizar_pedidos_filtro, roteirizar_pedidos,
     layout_integracao, utiliza_monitoramento_viagem, caminho_gravacao_arquivo_exp, frete_padrao,
     roteirizacao_crossdocking, atualizar_coordenadas_cliente)
VALUES
    (1, 1, 'E', 'L', NULL, 0, '/tmp/zenta-demo/exportacao/generico', '0', 0, 0),
    (2, 2, 'T', 'L', NULL, 0, '/tmp/zenta-demo/exportacao/visilog', '0', 0, 0),
    (3, 3, 'E', 'L', 'P', 0, '/tmp/zenta-demo/exportacao/pathfind', '1', 1, 1),
    (4, 4, 'F', 'L', 'X', 1, '/tmp/zenta-demo/exportacao/ravex', '0', 0, 0),
    (5, 5, 'E', 'L', NULL, 0, '/tmp/zenta-demo/exportacao/roadnet', '0', 0, 0),
    (9, NULL, 'E', 'L', NULL, 0, NULL, NULL, 0, 0);

------------------------------------------------------------------------------------------------
-- Registers.
INSERT INTO zenta_mat.estado (uf, nome, codigo_ibge) VALUES
    ('AC', 'ACRE', '12'), ('AL', 'ALAGOAS', '27'), ('AP', 'AMAPA', '16'),
    ('AM', 'AMAZONAS', '13'), ('BA', 'BAHIA', '29'), ('CE', 'CEARA', '23'),
    ('DF', 'DISTRITO FEDERAL', '53'), ('ES', 'ESPIRITO SANTO', '32'), ('GO', 'GOIAS', '52'),
    ('MA', 'MARANHAO', '21'), ('MT', 'MATO GROSSO', '51'), ('MS', 'MATO GROSSO DO SUL', '50'),
    ('MG', 'MINAS GERAIS', '31'), ('PA', 'PARA', '15'), ('PB', 'PARAIBA', '25'),
    ('PR', 'PARANA', '41'), ('PE', 'PERNAMBUCO', '26'), ('PI', 'PIAUI', '22'),
    ('RJ', 'RIO DE JANEIRO', '33'), ('RN', 'RIO GRANDE DO NORTE', '24'),
    ('RS', 'RIO GRANDE DO SUL', '43'), ('RO', 'RONDONIA', '11'), ('RR', 'RORAIMA', '14'),
    ('SC', 'SANTA CATARINA', '42'), ('SP', 'SAO PAULO', '35'), ('SE', 'SERGIPE', '28'),
    ('TO', 'TOCANTINS', '17'), ('EX', 'EXTERIOR', NULL);

INSERT INTO zenta_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
    (1, 'REGIAO METROPOLITANA'), (2, 'INTERIOR'), (3, 'LITORAL');
INSERT INTO zenta_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES
    (10, 'Carlos Menezes Representações Ltda', 'CARLOS'),
    (20, 'Ana Paula Vendas ME', 'ANA PAULA'),
    (30, 'Roberto; Souza & Filhos Representações', 'ROBERTO');
INSERT INTO zenta_ven.setor_entrega (id_setor_entrega, descricao) VALUES
    (1, 'CENTRO'), (2, 'ZONA NORTE'), (3, 'ZONA SUL');
INSERT INTO zenta_ven.categoria_pedido
    (sequencial_categoria_pedido, descricao, consulta_sit_cliente_sefaz) VALUES
    (1, 'VENDA NORMAL', 1), (2, 'BONIFICACAO', 0);
INSERT INTO zenta_fin.tipo_cliente (sequencial_tipo_cliente, descricao) VALUES
    (1, 'SUPERMERCADO'), (2, 'RESTAURANTE'), (3, 'MERCEARIA');
INSERT INTO zenta_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
    (1, 'VAREJ', 'VAREJO'), (2, 'ATAC', 'ATACADO');

------------------------------------------------------------------------------------------------
-- Customers, their telephones and delivery places.
INSERT INTO zenta_fin.cliente
    (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual, endereco,
     numero, bairro, cidade, uf, cep, latitude, longitude, e_mail, contato, situacao, id_entidade,
     sequencial_regiao_venda, id_setor_entrega, sequencial_tipo_cliente, id_tipo_cadastro)
VALUES
    (101, 'Supermercado Bom Preço Ltda', 'BOM PRECO', 'J', '12.345.678/0001-95', '0620012340081',
     'RUA DAS FLORES', '123', 'CENTRO', 'BELO HORIZONTE', 'MG', '30110-010', '-19.9191',
     '-43.9386', 'compras@bompreco.com.br', 'MARIA', 'A', 5101, 1, 1, 1, 1),
    (102, 'Restaurante Sabor Mineiro Ltda', 'SABOR MINEIRO', 'J', '23.456.789/0001-06',
     '0620023450092', 'AV AMAZONAS', '4500', 'GAMELEIRA', 'BELO HORIZONTE', 'MG', '30510-000',
     '-19.9387', '-43.9731', 'contato@sabormineiro.com.br', 'JOSE', 'A', 5102, 1, 2, 2, 1),
    (103, 'João & Filhos Comércio Ltda', 'JOAO E FILHOS', 'J', '34.567.890/0001-17',
     '1860034560103', 'AV BRASIL', NULL, 'ELDORADO', 'CONTAGEM', 'MG', '32310-000', NULL, NULL,
     NULL, 'JOAO', 'A', 5103, 2, 3, 3, 2),
    (104, 'Mercearia Paulista Ltda', 'MERCEARIA PAULISTA', 'J', '45.678.901/0001-28',
     '110042345115', 'RUA AUGUSTA', '1500', 'CONSOLACAO', 'SAO PAULO', 'SP', '01304-001',
     '-23.5505', '-46.6333', 'pedidos@paulista.com.br', 'PEDRO', 'A', 5104, 1, 1, 3, 1),
    (105, 'Atacadão Campinas S.A.', 'ATACADAO CAMPINAS', 'J', '56.789.012/0001-39',
     '244056789126', 'AV JOHN BOYD DUNLOP', '3900', 'JARDIM IPAUSSURAMA', 'CAMPINAS', 'SP',
     '13060-904', '-22.9175', '-47.1170', NULL, 'LUCIA', 'A', 5105, 2, 2, 1, 2),
    (106, 'Padaria Carioca Ltda', 'PADARIA CARIOCA', 'J', '67.890.123/0001-40', '86067890',
     'RUA DO CATETE', '200', 'CATETE', 'RIO DE JANEIRO', 'RJ', '22220-000', '-22.9253',
     '-43.1765', 'padaria@carioca.com.br', 'CARLA', 'A', 5106, 3, 3, 2, 1),
    (107, 'Centro de Distribuição Curitiba Ltda', 'CD CURITIBA', 'J', '78.901.234/0001-51',
     '9012345678', 'RUA XV DE NOVEMBRO', '700', 'CENTRO', 'CURITIBA', 'PR', '80020-310',
     '-25.4296', '-49.2713', NULL, NULL, 'A', 5107, 2, 1, 1, 2),
    (108, 'Empório Serra Ltda', 'EMPORIO SERRA', 'J', '89.012.345/0001-62', '0620089010140',
     'RUA DA BAHIA', '1148', 'LOURDES', 'BELO HORIZONTE', 'MG', '30160-011', '-19.9245',
     '-43.9352', NULL, 'ANTONIO', 'A', 5108, 1, 2, 3, 1),
    (109, 'Marcos Antônio da Silva', 'MERCADINHO DO MARCOS', 'F', '123.456.789-09', NULL,
     'RUA SETE', '77', 'SAVASSI', 'BELO HORIZONTE', 'MG', '30140-000', NULL, NULL, NULL, NULL,
     'A', 5109, NULL, NULL, NULL, NULL);

INSERT INTO zenta_fin.entidade_telefone (id_entidade, tipo, ddd, numero, ordem) VALUES
    (5101, 'C', '31', '3222-1000', 1), (5101, 'F', '31', '3222-1001', 2),
    (5102, 'C', '31', '3333-4500', 1), (5103, 'M', '31', '99876-5432', 1),
    (5104, 'C', '11', '3258-1500', 1), (5105, 'C', '19', '3772-3900', 1),
    (5106, 'C', '21', '2285-0200', 1), (5107, 'C', '41', '3322-0700', 1),
    (5108, 'C', '31', '3275-1148', 1);

INSERT INTO zenta_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, descricao, endereco, numero, bairro, cidade, uf,
     cep, latitude, longitude) VALUES
    (1, 102, 'FILIAL PAMPULHA', 'AV OTACILIO NEGRAO DE LIMA', '8000', 'PAMPULHA',
     'BELO HORIZONTE', 'MG', '31365-450', '-19.8512', '-43.9772'),
    (2, 105, 'DEPOSITO SUMARE', 'ROD ANHANGUERA KM 110', NULL, 'JARDIM SAO JUDAS', 'SUMARE', 'SP',
     '13181-000', NULL, NULL);

------------------------------------------------------------------------------------------------
-- Products.
INSERT INTO zenta_mat.familia (codigo_familia, nome) VALUES
    (1, 'FRIGORIFICADOS'), (2, 'MERCEARIA'), (3, 'BEBIDAS');
INSERT INTO zenta_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) VALUES
    (1, 1, 'CARNE BOVINA', 1), (1, 2, 'EMBUTIDOS', 1), (2, 1, 'GRAOS', 1),
    (2, 2, 'MASSAS', 1), (3, 1, 'REFRIGERANTES', 1), (3, 2, 'DESTILADOS', 0);
INSERT INTO zenta_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) VALUES
    (1, 'ALCATRA BOVINA', 1, 1), (2, 'LINGUICA TOSCANA', 1, 2), (3, 'ARROZ TIPO 1', 2, 1),
    (4, 'FEIJAO CARIOCA', 2, 1), (5, 'MACARRAO ESPAGUETE', 2, 2), (6, 'REFRIGERANTE COLA 2L', 3, 1);
INSERT INTO zenta_ven.produto
    (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha, situacao,
     codigo_unidade_medida, codigo_unidade_peso, unidade_medida_indea, tipo_classificacao,
     quantidade_caixa, peso_bruto, peso_liquido, preco_venda) VALUES
    (1, '1001', 'ALCATRA BOVINA RESFRIADA KG', 1, 10, 0, 'KG', 'KG', 'KG', 'CCO', 1, 1.00, 1.00,
     39.90),
    (2, '1002', 'LINGUICA TOSCANA PCT 5KG', 2, 10, 0, 'PCT', 'KG', 'PCT', 'CCO', 4, 5.20, 5.00,
     85.00),
    (3, '2001', 'ARROZ TIPO 1 FD 30KG', 3, 20, 0, 'FD', NULL, 'FD', NULL, 6, 30.50, 30.00, 120.00),
    (4, '2002', 'FEIJAO CARIOCA FD 10KG', 4, 20, 0, 'FD', NULL, 'FD', NULL, 10, 10.20, 10.00,
     78.00),
    (5, '2003', 'MACARRAO ESPAGUETE CX 20X500G', 5, 20, 0, 'CX', NULL, 'CX', NULL, 20, 10.40,
     10.00, 52.00),
    (6, '3001', 'REFRIGERANTE COLA 2L FD 6UN', 6, 30, 1, 'FD', NULL, 'FD', NULL, 6, 12.60, 12.00,
     42.00);

------------------------------------------------------------------------------------------------
-- Orders: the same story for every demo company, dated back from the server's date so that
-- the console's default period (the last 30 days) finds them. Order numbers are the company
-- code times 1000 plus the order's place in the story:
--   1-6 pending; 7 blocked on the tax registration check (inconsistent); 8-9 sent;
--   10 sent, then cancelled in the host (sent in red, and pending again to send the
--   cancellation); 11 only label items (listed nowhere); 12 issued before the period;
--   13 still open; 14 reproved.
CREATE TEMPORARY TABLE demo_pedido (
    n integer, cliente numeric, remessa numeric, local_entrega numeric, representante numeric,
    dias integer, situacao varchar(1), fechado integer, sintegra varchar(1), categoria numeric,
    observacao varchar(200), hora_inicial numeric, hora_final numeric
);
INSERT INTO demo_pedido VALUES
    (1, 101, NULL, NULL, 10, 2, 'L', 1, NULL, 1, NULL, 480, 510),
    (2, 102, NULL, 1, 20, 3, 'L', 1, 'H', 1, 'ENTREGAR NA DOCA 2', NULL, NULL),
    (3, 103, NULL, NULL, 30, 5, 'L', 1, NULL, 2, NULL, NULL, NULL),
    (4, 104, NULL, NULL, 10, 8, 'L', 1, NULL, 1, NULL, 600, 645),
    (5, 105, NULL, 2, 20, 12, 'L', 1, 'H', 1, NULL, NULL, NULL),
    (6, 106, 107, NULL, 30, 20, 'L', 1, NULL, 1, 'CLIENTE DE REMESSA CD CURITIBA', NULL, NULL),
    (7, 108, NULL, NULL, 10, 4, 'L', 1, 'B', 1, NULL, NULL, NULL),
    (8, 101, NULL, NULL, 10, 6, 'L', 1, 'H', 1, NULL, NULL, NULL),
    (9, 102, NULL, NULL, 20, 9, 'F', 1, NULL, 1, NULL, NULL, NULL),
    (10, 104, NULL, NULL, 30, 7, 'C', 1, NULL, 1, 'CANCELADO APOS ENVIO', NULL, NULL),
    (11, 103, NULL, NULL, 30, 3, 'L', 1, NULL, 1, NULL, NULL, NULL),
    (12, 105, NULL, NULL, 20, 60, 'L', 1, NULL, 1, NULL, NULL, NULL),
    (13, 106, NULL, NULL, 10, 2, 'L', 0, NULL, 1, NULL, NULL, NULL),
    (14, 109, NULL, NULL, 20, 4, 'R', 1, NULL, 1, NULL, NULL, NULL);

INSERT INTO zenta_ven.pedido
    (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_cliente_remessa,
     sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, data_emissao,
     data_entrega, data_faturamento, situacao, fechado, situacao_sintegra, observacao_pedido,
     hora_inicial, hora_final, valor)
SELECT e.codigo_empresa * 1000 + d.n, 500 + d.n, e.codigo_empresa, d.cliente, d.remessa,
       d.local_entrega, d.representante, d.categoria,
       (localtimestamp(0)::date - d.dias) + time '10:30',
       localtimestamp(0)::date - d.dias + 1,
       localtimestamp(0)::date - d.dias + 1,
       d.situacao, d.fechado, d.sintegra, d.observacao, d.hora_inicial, d.hora_final, NULL
  FROM demo_pedido d CROSS JOIN zenta_fis.empresa e;

-- Items: every order gets a mix of products sold by weight and by unit; one shipped item with
-- its shipped quantities; order 11 only label lines.
CREATE TEMPORARY TABLE demo_item (
    n integer, produto numeric, quantidade numeric, valor_unitario numeric,
    tipo_unidade varchar(1), peso_medio numeric, expedido integer, quantidade_expedido numeric,
    quantidade_peso numeric, modo_embarque varchar(1), rotulo varchar(30)
);
INSERT INTO demo_item VALUES
    (1, 1, 25.5, 39.90, 'P', NULL, 0, NULL, NULL, NULL, NULL),
    (1, 3, 10, 120.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (2, 2, 4, 85.00, 'U', 5.10, 0, NULL, NULL, NULL, NULL),
    (2, 5, 12, 52.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (2, 4, 1, 0, 'U', NULL, 0, NULL, NULL, NULL, 'BRINDE'),
    (3, 4, 30, 78.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (4, 1, 8, 39.90, 'P', 2.5, 0, NULL, NULL, NULL, NULL),
    (4, 6, 20, 42.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (5, 3, 40, 120.00, 'U', NULL, 1, 38, 1159, 'N', NULL),
    (5, 5, 15, 52.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (6, 2, 6, 85.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (7, 4, 5, 78.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (8, 1, 12, 39.90, 'P', NULL, 0, NULL, NULL, NULL, NULL),
    (8, 5, 3, 52.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (9, 3, 2, 120.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (10, 4, 7, 78.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (11, 5, 2, 0, 'U', NULL, 0, NULL, NULL, NULL, 'ROTULO PROMOCIONAL'),
    (12, 3, 5, 120.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (13, 4, 3, 78.00, 'U', NULL, 0, NULL, NULL, NULL, NULL),
    (14, 5, 9, 52.00, 'U', NULL, 0, NULL, NULL, NULL, NULL);

INSERT INTO zenta_ven.item_pedido
    (sequencial_pedido, sequencial_produto, quantidade, quantidade_expedido, quantidade_peso,
     valor_unitario, expedido, tipo_unidade_medida, peso_medio_estoque, modo_embarque, rotulo)
SELECT e.codigo_empresa * 1000 + i.n, i.produto, i.quantidade, i.quantidade_expedido,
       i.quantidade_peso, i.valor_unitario, i.expedido, i.tipo_unidade, i.peso_medio,
       i.modo_embarque, i.rotulo
  FROM demo_item i CROSS JOIN zenta_fis.empresa e
 ORDER BY e.codigo_empresa, i.n;

UPDATE zenta_ven.pedido p
   SET valor = (SELECT round(sum(coalesce(i.quantidade, 0) * coalesce(i.valor_unitario, 0)), 2)
                  FROM zenta_ven.item_pedido i
                 WHERE i.sequencial_pedido = p.sequencial_pedido);

-- Orders 8 to 10 went out in an earlier export.
INSERT INTO zenta_ven.pedido_integracao
    (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)
SELECT nextval('zenta_ven.sq_pedido_integracao'), p.sequencial_pedido,
       CASE WHEN p.situacao = 'C' THEN 'L' ELSE p.situacao END, 'E',
       CASE e.layout_exportacao_dados
           WHEN 1 THEN 'PED' || to_char(p.data_emissao, 'DDMMYYYY') || '_103000.txt'
           WHEN 2 THEN 'Pedidos_' || to_char(p.data_emissao, 'DDMMYYYY') || '.xls'
           ELSE coalesce(e.caminho_gravacao_arquivo_exp, '/tmp') || '\REMESSA_PEDIDO-' ||
                to_char(p.data_emissao, 'DD-MM-YYYY') || '.txt'
       END
  FROM zenta_ven.pedido p
  JOIN zenta_ven.parametros e ON e.codigo_empresa = p.codigo_empresa
 WHERE p.sequencial_pedido - p.codigo_empresa * 1000 IN (8, 9, 10)
 ORDER BY p.sequencial_pedido;

-- Visilog already knows two customers; one of them is marked to be sent again.
INSERT INTO zenta_ven.cliente_integracao
    (id_cliente_integracao, codigo_cliente, situacao_integracao, nome_arquivo) VALUES
    (nextval('zenta_ven.sq_cliente_integracao'), 101, 'E', 'Clientes_01012024.xls'),
    (nextval('zenta_ven.sq_cliente_integracao'), 102, 'P', 'Clientes_01012024.xls');

------------------------------------------------------------------------------------------------
-- Route returns of the companies that import them: one finished with its file, one still in
-- progress without it. (The return whose undo the host refuses is company 5's Roadnet return,
-- whose loading has started: hostdb/demo/40_returns.sql.)
INSERT INTO zenta_ven.retorno_roteirizador
    (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, arquivo, situacao,
     inconsistencias)
SELECT nextval('zenta_ven.sq_retorno_roteirizador'), e.codigo_empresa,
       (localtimestamp(0)::date - r.dias) + r.hora, r.nome,
       CASE WHEN r.com_arquivo THEN convert_to('01ROTA 001;ABC1D23;' || e.codigo_empresa ||
                                               '008;1' || chr(13) || chr(10), 'UTF8') END,
       r.situacao, r.inconsistencias
  FROM zenta_ven.parametros e
 CROSS JOIN (VALUES
       (5, time '16:45', 'ROTAS_RETORNO_1.txt', true, 'F', NULL),
       (1, time '09:10', 'ROTAS_RETORNO_2.txt', false, 'P', NULL)
       ) AS r (dias, hora, nome, com_arquivo, situacao, inconsistencias)
 WHERE e.layout_exportacao_dados IN (2, 3, 4, 5)
 ORDER BY e.codigo_empresa, r.dias DESC;

DROP TABLE demo_pedido;
DROP TABLE demo_item;
