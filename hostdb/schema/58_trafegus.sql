-- Trafegus trips: what the trip document and the lookups of vehicles, drivers, delivery
-- assistants and carriers read on the host's records, and the vehicle's Trafegus code. The
-- outgoing invoices and transport documents of a manifest come with the fiscal area.

------------------------------------------------------------------------------------------------
-- The manifest's delivery assistants (staff, like the driver), the first and the second.
ALTER TABLE zenta_ven.romaneio
    ADD COLUMN codigo_entregador  numeric,
    ADD COLUMN codigo_entregador2 numeric;

-- The carrier's tax number and company name, as the fiscal modules know it.
ALTER TABLE zenta_ven.transportadora
    ADD COLUMN cgc          varchar(18),
    ADD COLUMN razao_social varchar(60);

-- The vehicle's code at Trafegus, kept for later trips.
ALTER TABLE zenta_fro.equipamento ADD COLUMN id_integracao_trafegus numeric;

-- The company's address: the trip's origin.
ALTER TABLE zenta_fis.empresa
    ADD COLUMN endereco varchar(60),
    ADD COLUMN numero   varchar(20),
    ADD COLUMN bairro   varchar(40),
    ADD COLUMN cidade   varchar(60),
    ADD COLUMN cep      varchar(10);

-- The city of a customer and of a delivery place in the city register, for its national
-- municipality code.
ALTER TABLE zenta_fin.cliente ADD COLUMN codigo_cidade numeric REFERENCES zenta_fin.cidade;
ALTER TABLE zenta_fin.local_entrega
    ADD COLUMN codigo_cidade numeric REFERENCES zenta_fin.cidade;
