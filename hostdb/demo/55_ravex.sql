-- Ravex 2.0 for company 4, against the fake platforms (scripts/demo points the API's address at
-- them): the API row with the resources of the order and vehicle sends and of the route
-- retrieval, the company's branch id at Ravex, and the fleet's vehicle types.
INSERT INTO zenta_mat.integracao_api
    (id_integracao_api, nome, dominio, usuario, senha, token, url) VALUES
    (41, 'RAVEX 2.0', NULL, 'zenta.demo', 'demo-ravex', NULL, 'http://127.0.0.1:18090/ravex');
INSERT INTO zenta_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
    (411, 41, 'Authenticate', '/token'),
    (412, 41, 'enviarGrupoReferencia', '/grupos-referencia'),
    (413, 41, 'obterEstado', '/estados?sigla=:sigla&pais=:pais'),
    (414, 41, 'obterCidade', '/cidades?estadoId=:estadoId&nome=:nome'),
    (415, 41, 'enviarPontoReferencia', '/pontos-referencia'),
    (416, 41, 'enviarProdutos', '/produtos'),
    (417, 41, 'enviarPedido', '/pedidos'),
    (418, 41, 'enviarItensPedido', '/pedidos/:id_pedido/itens'),
    (419, 41, 'enviarTipoVeiculo', '/tipos-veiculo'),
    (420, 41, 'localizarTransportadora', '/transportadoras/'),
    (421, 41, 'enviarVeiculo', '/veiculos'),
    (422, 41, 'obterRotas', '/rotas?'),
    (423, 41, 'obterItensRota', '/rotas/:id_rota/itens');
UPDATE zenta_ven.parametros SET id_api_ravex = 41, id_empresa_ravex = 7 WHERE codigo_empresa = 4;

INSERT INTO zenta_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg) VALUES
    (1, 'CAMINHAO TOCO', 45.5, 12000), (2, 'FURGAO', 8.5, 1500);
UPDATE zenta_fro.equipamento SET codigo_tipo = 1, frota = 'F-15', tara = 5200.5, tipo_rodado = '02'
 WHERE codigo_equipamento = 15;
UPDATE zenta_fro.equipamento SET codigo_tipo = 1, frota = 'F-16', tara = 4800, tipo_rodado = '01'
 WHERE codigo_equipamento = 16;
UPDATE zenta_fro.equipamento SET codigo_tipo = 2, frota = 'F-17', tara = 1900
 WHERE codigo_equipamento = 17;
