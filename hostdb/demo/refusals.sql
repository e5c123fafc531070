-- The refusals the demo opens on, written as the platforms' chains write them (loaded by
-- scripts/demo, not by demo.sql, so that the tests' demo database keeps an empty log): Ravex
-- refused the customer of order 4001 of company 4 and Trafegus the vehicle of manifest 9501 of
-- company 5; each API row also concluded an exchange earlier on. The "Integrações" window of
-- either company opens with its tile red.
-- The chains write the workstation's local time, which scripts/demo passes as :agora; the
-- server's clock runs in the cluster's own time zone and would put the rows hours off.
INSERT INTO zenta_mat.integracao_log
    (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
     json_envio, json_retorno, mensagem_retorno, resolve_integracao)
SELECT nextval('zenta_mat.sq_integracao_log'), r.recurso,
       to_char(CAST(:'agora' AS timestamp) - r.antes, 'DD/MM/YYYY HH24:MI:SS'), r.identificador, r.chave,
       r.situacao, r.envio, r.retorno, r.retorno, r.resolve
  FROM (VALUES
    (411, interval '3 hours', 'Atualização Token INCLUSÃO', '0', 'Integração Concluida',
     '{}', '{"access_token":"********","token_type":"bearer"}', 0),
    (412, interval '3 hours', 'Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO',
     'GR-1', 'Integração Concluida', '{"nome":"VAREJO"}', '{"success":true,"data":"GR-1"}', 0),
    (415, interval '40 minutes', 'Envio de Ponto de Referência Pendente INCLUSÃO', '4001',
     'Integração Pendente (Cliente)',
     '{"codigo":"101","tipoPessoa":"F","cnPjCpf":"11.222.333/0001-81","nome":"MERCADO CENTRAL"}',
     '{"success":false,"message":"CNPJ do ponto de referência já cadastrado para outro cliente"}',
     1),
    (512, interval '2 hours', 'BuscarVeiculo Placa: GHI9J01 CONSULTA', '9501',
     'Integração Concluida', 'http://127.0.0.1:18090/trafegus/veiculos/GHI9J01',
     '{"codigo":null}', 0),
    (513, interval '35 minutes', 'EnviarVeiculo Placa: GHI9J01 INCLUSÃO', 'Romaneio: 9501',
     'Integração Pendente (Falha)',
     '{"veiculo":[{"placa":"GHI9J01","tipo_veiculo":"7"}]}',
     '{"error":["Tipo de veículo 7 não permitido para a transportadora"]}', 1)
  ) AS r(recurso, antes, identificador, chave, situacao, envio, retorno, resolve)
 ORDER BY r.antes DESC;
