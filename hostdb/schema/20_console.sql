-- Sales and logistics as the console sees them: the company's sales parameters (routing layout,
-- monitoring platform, export folder), orders and their items, products, customers and their
-- delivery places with the registers they point to, the integration state of orders and
-- customers, and the route returns imported for a company.
--
-- Indexes follow the console's searches: a company's orders by the date its parameters filter
-- (issue, billing or delivery), an order's items, an order's integration state, and the
-- lookups of the export and import runs (customer, delivery place, manifest, product).

-- The console's list statements are wide expressions over a few thousand rows each; compiling
-- them just in time costs seconds and saves nothing, so the host database does without it. Its
-- working set lives in memory, where an index probe costs little more than a sequential read:
-- with the default cost the planner would rather read every integration state than probe a few
-- thousand of them.
ALTER DATABASE :"DBNAME" SET jit = off;
ALTER DATABASE :"DBNAME" SET random_page_cost = 1.1;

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

------------------------------------------------------------------------------------------------
-- Registers the customers and orders point to.

-- States, by their two-letter code.
CREATE TABLE zenta_mat.estado (
    uf           varchar(2) PRIMARY KEY,
    nome         varchar(40) NOT NULL,
    codigo_ibge  varchar(2)
);

CREATE SEQUENCE zenta_fin.sq_regiao_venda;
CREATE TABLE zenta_fin.regiao_venda (
    sequencial_regiao_venda numeric PRIMARY KEY DEFAULT nextval('zenta_fin.sq_regiao_venda'),
    nome                    varchar(60) NOT NULL,
    codigo_empresa          integer REFERENCES zenta_fis.empresa
);

CREATE TABLE zenta_fin.representante (
    codigo_representante numeric PRIMARY KEY,
    razao_social         varchar(60) NOT NULL,
    nome_fantasia        varchar(60),
    cgc                  varchar(18),
    situacao             varchar(1) DEFAULT 'A'
);

CREATE SEQUENCE zenta_ven.sq_setor_entrega;
CREATE TABLE zenta_ven.setor_entrega (
    id_setor_entrega numeric PRIMARY KEY DEFAULT nextval('zenta_ven.sq_setor_entrega'),
    descricao        varchar(60) NOT NULL
);

CREATE TABLE zenta_ven.categoria_pedido (
    sequencial_categoria_pedido numeric PRIMARY KEY,
    descricao                   varchar(60) NOT NULL,
    consulta_sit_cliente_sefaz  numeric DEFAULT 0
);

CREATE TABLE zenta_fin.tipo_cliente (
    sequencial_tipo_cliente numeric PRIMARY KEY,
    descricao               varchar(60) NOT NULL,
    id_integracao_ravex     varchar(60)
);

-- Registration types of customers (the routing channel of the remittance files).
CREATE TABLE zenta_fin.tipo_cadastro (
    id_tipo_cadastro numeric PRIMARY KEY,
    codigo           varchar(10) NOT NULL,
    descricao        varchar(60)
);

------------------------------------------------------------------------------------------------
-- Customers and their delivery places. Coordinates are kept as the texts the route planners
-- return; NOME_FANTAZIA is the host's own spelling.
CREATE TABLE zenta_fin.cliente (
    codigo_cliente          numeric PRIMARY KEY,
    razao_social            varchar(60) NOT NULL,
    nome_fantazia           varchar(60),
    tipo_pessoa             varchar(1) DEFAULT 'J',
    cgc                     varchar(18),
    inscricao_estadual      varchar(20),
    endereco                varchar(60),
    numero                  varchar(20),
    complemento             varchar(60),
    bairro                  varchar(40),
    cidade                  varchar(60),
    uf                      varchar(2),
    cep                     varchar(10),
    latitude                varchar(20),
    longitude               varchar(20),
    e_mail                  varchar(100),
    contato                 varchar(60),
    situacao                varchar(1) DEFAULT 'A',
    id_entidade             numeric,
    sequencial_regiao_venda numeric REFERENCES zenta_fin.regiao_venda,
    id_setor_entrega        numeric REFERENCES zenta_ven.setor_entrega,
    sequencial_tipo_cliente numeric REFERENCES zenta_fin.tipo_cliente,
    id_tipo_cadastro        numeric REFERENCES zenta_fin.tipo_cadastro,
    id_integracao_ravex     varchar(60),
    id_uf_ravex             varchar(60),
    id_cidade_ravex         varchar(60)
);
CREATE INDEX cliente_cgc ON zenta_fin.cliente (cgc);
CREATE INDEX cliente_so_numero_cgc ON zenta_fin.cliente (zenta.so_numero(cgc));
CREATE INDEX cliente_regiao_venda ON zenta_fin.cliente (sequencial_regiao_venda);

CREATE SEQUENCE zenta_fin.sq_local_entrega;
CREATE TABLE zenta_fin.local_entrega (
    sequencial_local_entrega numeric PRIMARY KEY DEFAULT nextval('zenta_fin.sq_local_entrega'),
    codigo_cliente           numeric NOT NULL REFERENCES zenta_fin.cliente,
    descricao                varchar(60),
    endereco                 varchar(60),
    numero                   varchar(20),
    complemento              varchar(60),
    bairro                   varchar(40),
    cidade                   varchar(60),
    uf                       varchar(2),
    cep                      varchar(10),
    latitude                 varchar(20),
    longitude                varchar(20),
    id_uf_ravex              varchar(60),
    id_cidade_ravex          varchar(60)
);
CREATE INDEX local_entrega_cliente ON zenta_fin.local_entrega (codigo_cliente);

------------------------------------------------------------------------------------------------
-- Products: the sales product, its material with family and group.
CREATE TABLE zenta_mat.familia (
    codigo_familia numeric PRIMARY KEY,
    nome           varchar(60) NOT NULL
);

CREATE TABLE zenta_mat.grupo (
    codigo_familia numeric NOT NULL REFERENCES zenta_mat.familia,
    codigo_grupo   numeric NOT NULL,
    nome           varchar(60) NOT NULL,
    ativo          numeric DEFAULT 1,
    PRIMARY KEY (codigo_familia, codigo_grupo)
);

CREATE TABLE zenta_mat.material (
    codigo_material numeric PRIMARY KEY,
    descricao       varchar(100),
    codigo_familia  numeric,
    codigo_grupo    numeric,
    FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES zenta_mat.grupo
);
CREATE INDEX material_grupo ON zenta_mat.material (codigo_familia, codigo_grupo);

CREATE SEQUENCE zenta_ven.sq_produto;
CREATE TABLE zenta_ven.produto (
    sequencial_produto    numeric PRIMARY KEY DEFAULT nextval('zenta_ven.sq_produto'),
    codigo_produto        varchar(20) NOT NULL,
    descricao             varchar(100) NOT NULL,
    codigo_material       numeric REFERENCES zenta_mat.material,
    sequencial_linha      numeric,
    situacao              numeric DEFAULT 0,       -- 0 active
    codigo_unidade_medida varchar(6),
    codigo_unidade_peso   varchar(6),
    unidade_medida_indea  varchar(6),
    tipo_classificacao    varchar(5),
    quantidade_caixa      numeric,
    peso_bruto            numeric,
    peso_liquido          numeric,
    preco_venda           numeric,
    id_integracao_ravex   varchar(60)
);
CREATE INDEX produto_codigo ON zenta_ven.produto (codigo_produto);
CREATE INDEX produto_material ON zenta_ven.produto (codigo_material);

------------------------------------------------------------------------------------------------
-- Sales orders and their items.
CREATE SEQUENCE zenta_ven.sq_pedido;
CREATE TABLE zenta_ven.pedido (
    sequencial_pedido           numeric PRIMARY KEY DEFAULT nextval('zenta_ven.sq_pedido'),
    numero_pedido               numeric,
    codigo_empresa              integer NOT NULL REFERENCES zenta_fis.empresa,
    codigo_cliente              numeric NOT NULL REFERENCES zenta_fin.cliente,
    codigo_cliente_remessa      numeric REFERENCES zenta_fin.cliente,
    sequencial_local_entrega    numeric REFERENCES zenta_fin.local_entrega,
    codigo_representante        numeric REFERENCES zenta_fin.representante,
    sequencial_categoria_pedido numeric REFERENCES zenta_ven.categoria_pedido,
    data_emissao                timestamp(0),
    data_entrega                timestamp(0),
    data_faturamento            timestamp(0),
    situacao                    varchar(1),         -- 'C' cancelled, 'R' reproved
    fechado                     numeric DEFAULT 0,  -- 1 once the order is closed
    situacao_sintegra           varchar(1),         -- 'H' active or not needed, 'B' blocked
    observacao                  varchar(2000),
    observacao_pedido           varchar(200),
    hora_inicial                numeric,            -- delivery window, minutes
    hora_final                  numeric,
    valor                       numeric,
    sequencial_romaneio         numeric,
    ordem_carregamento          numeric,
    ordem_entrega               numeric,
    usuario_inclusao_romaneio   varchar(30),
    data_inclusao_romaneio      timestamp(0),
    rota_monitoramento_id       varchar(25),        -- PathFind monitoring: route of the trip
    rota_monitoramento_codigo   varchar(9),
    rota_monitoramento_poi      varchar(15),
    id_integracao_ravex         varchar(60)
);
CREATE INDEX pedido_empresa_emissao ON zenta_ven.pedido (codigo_empresa, data_emissao);
CREATE INDEX pedido_empresa_faturamento ON zenta_ven.pedido (codigo_empresa, data_faturamento);
CREATE INDEX pedido_empresa_entrega ON zenta_ven.pedido (codigo_empresa, data_entrega);
CREATE INDEX pedido_cliente ON zenta_ven.pedido (codigo_cliente);
CREATE INDEX pedido_cliente_remessa ON zenta_ven.pedido (codigo_cliente_remessa);
CREATE INDEX pedido_local_entrega ON zenta_ven.pedido (sequencial_local_entrega);
CREATE INDEX pedido_romaneio ON zenta_ven.pedido (sequencial_romaneio);

CREATE SEQUENCE zenta_ven.sq_item_pedido;
CREATE TABLE zenta_ven.item_pedido (
    sequencial_item_pedido numeric PRIMARY KEY DEFAULT nextval('zenta_ven.sq_item_pedido'),
    sequencial_pedido      numeric NOT NULL REFERENCES zenta_ven.pedido,
    sequencial_produto     numeric NOT NULL REFERENCES zenta_ven.produto,
    quantidade             numeric,
    quantidade_expedido    numeric,
    quantidade_peso        numeric,
    valor_unitario         numeric,
    expedido               numeric DEFAULT 0,   -- 1 once shipped
    tipo_unidade_medida    varchar(1),          -- 'U' units, otherwise by weight
    peso_medio_estoque     numeric,
    modo_embarque          varchar(1),          -- 'B' ships in bulk
    rotulo                 varchar(30),         -- set on label (non-routed) lines
    id_integracao_ravex    varchar(60)
);
CREATE INDEX item_pedido_pedido ON zenta_ven.item_pedido (sequencial_pedido);
CREATE INDEX item_pedido_produto ON zenta_ven.item_pedido (sequencial_produto);

------------------------------------------------------------------------------------------------
-- Integration state of orders and customers handed to a routing system: one row per order
-- ever exported, one per customer sent to Visilog.
CREATE TABLE zenta_ven.pedido_integracao (
    id_pedido_integracao numeric PRIMARY KEY,
    sequencial_pedido    numeric NOT NULL,
    situacao_pedido      varchar(1),
    situacao_integracao  varchar(1),
    nome_arquivo         varchar(500)
);
CREATE UNIQUE INDEX pedido_integracao_pedido ON zenta_ven.pedido_integracao (sequencial_pedido);

CREATE TABLE zenta_ven.cliente_integracao (
    id_cliente_integracao numeric PRIMARY KEY,
    codigo_cliente        numeric NOT NULL,
    situacao_integracao   varchar(1),
    nome_arquivo          varchar(500)
);
CREATE UNIQUE INDEX cliente_integracao_cliente ON zenta_ven.cliente_integracao (codigo_cliente);

------------------------------------------------------------------------------------------------
-- Route returns: one row per imported return of a routing system.
CREATE TABLE zenta_ven.retorno_roteirizador (
    id_retorno_roteirizador numeric PRIMARY KEY,
    codigo_empresa          integer NOT NULL,
    data_importacao         timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
    nome_arquivo            varchar(255),
    arquivo                 bytea,
    situacao                varchar(1) DEFAULT 'P',
    inconsistencias         text
);
-- The console lists a company's returns by the day they were imported.
CREATE INDEX retorno_roteirizador_empresa_dia
    ON zenta_ven.retorno_roteirizador (codigo_empresa, date_trunc('day', data_importacao));
