-- Routing export: the host's number texts as its remittance statements write them, and the
-- fleet tables whose vehicles go to the route planners.

------------------------------------------------------------------------------------------------
-- TO_CHAR of the host for the "FM9...D00" pictures of the remittance statements. The host's
-- session writes numbers with a decimal comma, and its TO_CHAR writes a zero value with a zero
-- before the decimal character (0,00) while leaving it out for other values below one (,50).
-- The statements then turn the comma into a point (two and three decimals) or drop it (vehicle
-- capacities in hundredths). PostgreSQL's own to_char follows lc_numeric and writes zero as
-- ",00"; this function gives the host's text whatever the server's locale.
CREATE FUNCTION zenta.to_char_numero(p_valor numeric, p_formato text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_valor = 0 AND p_formato ~ '^FM9+D0+$' THEN '0' ELSE '' END ||
           translate(to_char(p_valor, replace(p_formato, 'D', '.')), '.', ',')
$$;

------------------------------------------------------------------------------------------------
-- Fleet: vehicles with their model, denomination and owner.
CREATE TABLE zenta_fro.modelo (
    codigo_modelo numeric PRIMARY KEY,
    descricao     varchar(60) NOT NULL
);

CREATE TABLE zenta_fro.denominacao (
    codigo_denominacao numeric PRIMARY KEY,
    descricao          varchar(60) NOT NULL
);

CREATE TABLE zenta_fro.proprietario (
    codigo_proprietario numeric PRIMARY KEY,
    descricao           varchar(60) NOT NULL
);

CREATE SEQUENCE zenta_fro.sq_equipamento;
CREATE TABLE zenta_fro.equipamento (
    codigo_equipamento  numeric PRIMARY KEY DEFAULT nextval('zenta_fro.sq_equipamento'),
    numero_placa        varchar(10),
    uf_placa            varchar(2),
    ativo_inativo       varchar(1) DEFAULT 'A',   -- 'A' active
    codigo_modelo       numeric REFERENCES zenta_fro.modelo,
    codigo_denominacao  numeric REFERENCES zenta_fro.denominacao,
    codigo_proprietario numeric REFERENCES zenta_fro.proprietario,
    capacidade_carga    numeric,                  -- kilograms
    capacidade_m3       numeric,                  -- cubic metres
    id_bem              numeric,
    id_integracao_ravex varchar(60)
);
CREATE INDEX equipamento_placa ON zenta_fro.equipamento (numero_placa);
