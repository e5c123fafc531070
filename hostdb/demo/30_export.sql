-- Fleet of the demo: vehicles for the vehicle remittance (one old plate with a blank, one
-- Mercosul plate, one inactive truck that never leaves).
INSERT INTO zenta_fro.modelo (codigo_modelo, descricao) VALUES
    (1, 'VW DELIVERY 11.180'), (2, 'MERCEDES ACCELO 1016'), (3, 'FIAT DUCATO CARGO');
INSERT INTO zenta_fro.denominacao (codigo_denominacao, descricao) VALUES
    (1, 'CAMINHAO TOCO'), (2, 'CAMINHAO 3/4'), (3, 'FURGAO');
INSERT INTO zenta_fro.proprietario (codigo_proprietario, descricao) VALUES
    (1, 'FROTA PROPRIA'), (2, 'TRANSPORTES AGREGADOS LTDA');
INSERT INTO zenta_fro.equipamento
    (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_modelo,
     codigo_denominacao, codigo_proprietario, capacidade_carga, capacidade_m3) VALUES
    (15, 'ABC 1D23', 'MG', 'A', 1, 1, 1, 12000, 45.5),
    (16, 'GHI2J34', 'MG', 'A', 2, 2, 2, 6500, 28),
    (17, 'DEF 4G56', 'SP', 'A', 3, 3, 1, 1500.75, 0.5),
    (18, 'JKL5M67', 'MG', 'I', 1, 1, 1, 12000, 45.5);
