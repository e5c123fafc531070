-- Companies of the demo, one for each routing layout, open to every user.
INSERT INTO zenta_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf) VALUES
    (1, 'Distribuidora Horizonte Ltda', 'Horizonte', '11.222.333/0001-81', 'MG'),
    (2, 'Comercial Vale Verde S.A.', 'Vale Verde', '22.333.444/0001-90', 'SP'),
    (3, 'Atacado Serra Azul Ltda', 'Serra Azul', '33.444.555/0001-08', 'MG'),
    (4, 'Logística Rio Claro Ltda', 'Rio Claro', '44.555.666/0001-17', 'RJ'),
    (5, 'Distribuidora Ponte Nova Ltda', 'Ponte Nova', '55.666.777/0001-26', 'PR'),
    (9, 'Empresa Sem Roteirizador Ltda', 'Sem Roteirizador', '99.888.777/0001-60', 'SP');
-- The tax number in cgc too, where the route returns and the tax-registration check read it.
UPDATE zenta_fis.empresa SET cgc = cnpj WHERE cgc IS NULL;
INSERT INTO zenta.usuario_empresa (usuario, codigo_empresa)
    SELECT '*', codigo_empresa FROM zenta_fis.empresa;

INSERT INTO zenta_fin.cidade (descricao, uf, codigo_municipio_ibge) VALUES
    ('BELO HORIZONTE', 'MG', '3106200'),
    ('CONTAGEM', 'MG', '3118601'),
    ('SAO PAULO', 'SP', '3550308'),
    ('CAMPINAS', 'SP', '3509502'),
    ('RIO DE JANEIRO', 'RJ', '3304557'),
    ('CURITIBA', 'PR', '4106902');
