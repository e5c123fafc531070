-- Tax-registration check of the demo: every company but 9 reaches its fiscal-document manager
-- at the fake platforms (scripts/demo sets the port it was given), and customer 108 was found
-- inactive at SEFAZ four days ago, which blocked its order 7.
INSERT INTO zenta_nfe.parametros
    (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha)
SELECT codigo_empresa, '127.0.0.1', 18090, 'DEMO', 'zenta', 'demo-edoc'
  FROM zenta_fis.empresa
 WHERE codigo_empresa <> 9;

INSERT INTO zenta_fin.ocorrencia_cliente
    (sequencial_ocorrencia_cliente, codigo_cliente, data, tipo_consulta, tipo_ocorrencia,
     historico, data_criacao, usuario, nome_arquivo, arquivo)
SELECT nextval('zenta_fin.sq_ocorrencia_cliente'), 108, localtimestamp(0) - interval '4 days',
       'Z', 0, 'Consulta Automática Sefaz', localtimestamp(0) - interval '4 days', 'DEMO',
       '89.012.345/0001-62' || to_char(localtimestamp(0) - interval '4 days', 'DDMMYYYY') ||
           '.xml',
       '<retConsCad versao="2.00"><infCons><cStat>111</cStat>' ||
           '<xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>MG</UF>' || E'\r\n' ||
           '<infCad><IE>0620089010140</IE><CNPJ>89012345000162</CNPJ><UF>MG</UF>' ||
           '<cSit>0</cSit><xNome>EMPORIO SERRA LTDA</xNome></infCad>' || E'\r\n' ||
           '</infCons></retConsCad>' || E'\r\n';

INSERT INTO zenta_fin.historico_bloqueio_cliente
    (id_historico_bloqueio, data, motivo, tipo, codigo_cliente, usuario, tipo_motivo)
VALUES (nextval('zenta_fin.sq_historico_bloqueio_cliente'), localtimestamp(0) - interval '4 days',
        'NEGATIVADO - INATIVO NA SEFAZ', 'B', 108, 'DEMO', 7);
