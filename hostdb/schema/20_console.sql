-- Sales and logistics: the company's sales parameters (routing layout, monitoring platform,
-- export folder), and the tables the console's order lists read.

CREATE TABLE zenta_ven.parametros (
    codigo_empresa                integer PRIMARY KEY REFERENCES zenta_fis.empresa,
    layout_exportacao_dados       numeric,
    roteirizar_pedidos_filtro     varchar(1),
    roteirizar_pedidos            varchar(2),
    layout_integracao             varchar(1),
    utiliza_monitoramento_viagem  numeric DEFAULT 0,
    caminho_gravacao_arquivo_exp  varchar(255),
    id_tipo_despesa_pedagio       numeric,
    frete_padrao                  varchar(10),
    roteirizacao_crossdocking     numeric DEFAULT 0,
    atualizar_coordenadas_cliente numeric DEFAULT 0,
    id_categoria_viagem           numeric,
    usuario_ws_visilog            varchar(60),
    senha_ws_visilog              varchar(60),
    id_api_carga_pathfind         numeric,
    id_api_carga_trafegus         numeric,
    id_api_ravex                  numeric,
    codigo_pgr_padrao             numeric,
    id_empresa_ravex              numeric
);
