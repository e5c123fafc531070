-- Ravex 2.0: what the order and vehicle sends read and the ids they keep. Customers, customer
-- types, delivery places, products, orders, items and vehicles carry their Ravex id columns from
-- the console area; here the fleet's vehicle types, the owner's id as a Ravex carrier, and the
-- vehicle's type, fleet number and tare.
CREATE TABLE zenta_fro.tipo_frota (
    codigo_tipo         numeric PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    capacidade_m3       numeric,
    capacidade_kg       numeric,
    id_integracao_ravex varchar(60)
);

ALTER TABLE zenta_fro.proprietario ADD COLUMN id_integracao_ravex varchar(60);
ALTER TABLE zenta_fro.equipamento
    ADD COLUMN codigo_tipo numeric REFERENCES zenta_fro.tipo_frota,
    ADD COLUMN frota       varchar(20),
    ADD COLUMN tara        numeric;

-- The host's vehicle view: the vehicle register as the fleet module shows it.
CREATE VIEW zenta_fro.v_equipamento AS
SELECT codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_modelo,
       codigo_denominacao, codigo_proprietario, capacidade_carga, capacidade_m3, id_bem,
       id_integracao_ravex, tipo_rodado, codigo_tipo, frota, tara
  FROM zenta_fro.equipamento;

-- A manifest made from a retrieved route keeps its route-return record.
ALTER TABLE zenta_ven.romaneio ADD COLUMN id_retorno_roteirizador numeric;
