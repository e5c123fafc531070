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
