-- Initial load of master data: the product groups, the fleet and the billed orders of the
-- areas above serve every page. Ravex already knows one truck, so the Ravex company's vehicle
-- list shows an id beside the ones still to send.
UPDATE zenta_fro.equipamento SET id_integracao_ravex = '4815' WHERE codigo_equipamento = 15;
